/*
 * Answers the view's queries from one stored list, building the queried row afresh each time, so a
 * new list reaches the view only through the reset in setList.
 */
#include "ui/UsesModel.h"
#include "syntax/SynTree.h"
#include <QBrush>
#include <QColor>

namespace Ob
{

UsesModel::UsesModel(QObject* parent) : QAbstractListModel(parent)
{
    // Gives d_bold its weight even if no panel font is ever passed in.
    setFont(QFont());
}

void UsesModel::setList(const UsesList& list)
{
    beginResetModel();
    d_list = list;
    endResetModel();
}

void UsesModel::setFont(const QFont& font)
{
    d_bold = font;
    d_bold.setWeight(QFont::Bold);
}

int UsesModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : d_list.rowCount();
}

QVariant UsesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= d_list.rowCount())
        return QVariant();
    const UsesList::Row row = d_list.row(index.row());
    switch (role)
    {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.text;
    case Qt::UserRole:
        return QVariant::fromValue(row.first);
    case Qt::FontRole:
        // An empty variant leaves the choice of font to the view.
        return row.look == UsesList::Row::Bold ? QVariant(d_bold) : QVariant();
    case Qt::ForegroundRole:
        return row.look == UsesList::Row::Grey ? QVariant(QBrush(QColor(Qt::gray))) : QVariant();
    default:
        return QVariant();
    }
}

}

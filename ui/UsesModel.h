#ifndef OB_USESMODEL_H
#define OB_USESMODEL_H

#include <QAbstractListModel>
#include <QFont>
#include "ui/UsesList.h"

namespace Ob
{
    // The rows of the Uses panel, made as the view asks for them: the view paints only the rows
    // in sight, so a name used on tens of thousands of lines fills the panel as fast as one used
    // once. A row's text is also its tooltip, and the use it opens is its user data.
    class UsesModel : public QAbstractListModel
    {
        Q_OBJECT
    public:
        explicit UsesModel(QObject* parent = nullptr);

        void setList(const UsesList& list);
        const UsesList& list() const { return d_list; }
        // The bold row takes the panel's font made bold.
        void setFont(const QFont& font);

        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    private:
        UsesList d_list;
        QFont d_bold;
    };
}

#endif

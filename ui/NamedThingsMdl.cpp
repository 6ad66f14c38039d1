/*
 * Presents the code model as a tree of Slot rows that is built completely in setCodeModel and only
 * read afterwards. fillFromUnit adds the groups of a module or procedure, addRows makes a row for
 * each declaration, and expand goes down into it, calling fillFromUnit again for nested
 * procedures. Each model index carries a pointer to its Slot, so the indexes are valid only until
 * the next reset.
 */
#include "ui/NamedThingsMdl.h"
#include <QBrush>
#include <QFont>
#include <algorithm>

namespace Ob
{

typedef CodeModel::NamedThing NamedThing;

namespace
{
    // Indexed by Slot::Kind, so the order must follow that enum. The first place belongs to Decl,
    // whose text comes from displayText.
    const char* const s_headings[] = { "", "PARAM", "CONST", "VAR", "TYPE", "PROC", "STUB" };

    // Names differing only in case share a row; the later declaration wins.
    template<class Things>
    QMap<QByteArray, NamedThing*> byLowerName(const Things& things)
    {
        // The map also does the sorting, since it is iterated in key order. Things without a name
        // get no row.
        QMap<QByteArray, NamedThing*> res;
        for (NamedThing* t : things)
            if (!t->name.isEmpty())
                res.insert(t->name.toLower(), t);
        return res;
    }

    QString displayText(const NamedThing* thing)
    {
        const QString name = QString::fromLatin1(thing->name);
        const CodeModel::Element* e = thing_cast<CodeModel::Element>(thing);
        // An element without a declaration shows its kind in brackets and never the star;
        // otherwise a public P is shown as "P*".
        if (e && e->decl == nullptr)
            return QString("%1 (%2)").arg(name, QString::fromLatin1(CodeModel::Element::kindLabel(e->kind)));
        return thing->isPublic ? name + '*' : name;
    }
}

// A slot adds itself to its parent, which then owns it, so callers can use new and drop the
// result. The row is taken before the append: the third child finds two others and gets row 2.
NamedThingsMdl::Slot::Slot(Slot* parent, NamedThing* shown, quint8 slotKind)
    : thing(shown), kind(slotKind), owner(parent), row(parent ? parent->children.size() : 0)
{
    if (parent)
        parent->children.append(this);
}

NamedThingsMdl::Slot::~Slot()
{
    qDeleteAll(children);
}

NamedThingsMdl::NamedThingsMdl(QObject* parent) : QAbstractItemModel(parent)
{
}

NamedThingsMdl::~NamedThingsMdl() = default;

void NamedThingsMdl::setCodeModel(CodeModel* model)
{
    beginResetModel();
    qDeleteAll(d_root.children);
    // Deleting a slot does not take it out of its parent's list, so without this the root would
    // keep dangling pointers and delete them again later.
    d_root.children.clear();
    d_codeModel = model;
    if (model)
    {
        // A copy is sorted, which leaves the model's own module order as it is.
        QList<CodeModel::Module*> modules = model->getGlobalScope()->modules;
        std::stable_sort(modules.begin(), modules.end(),
                         [](const CodeModel::Module* a, const CodeModel::Module* b) { return a->name < b->name; });
        for (CodeModel::Module* m : modules)
            fillFromUnit(new Slot(&d_root, m), m);
    }
    endResetModel();
}

NamedThing* NamedThingsMdl::getThing(const QModelIndex& index) const
{
    if (!index.isValid() || d_codeModel == nullptr)
        return nullptr;
    // Headings hold no thing, so a valid index can still give null.
    return slotOf(index)->thing;
}

QModelIndex NamedThingsMdl::findThing(const NamedThing* thing) const
{
    // Null must be caught here because headings hold a null thing and the search would stop at the
    // first of them. The cast only serves to make an index; the search changes nothing.
    return thing ? findIn(const_cast<Slot*>(&d_root), thing) : QModelIndex();
}

// Searches depth first. A declaration that lost its row to another of the same lower-case name
// gives an invalid index.
QModelIndex NamedThingsMdl::findIn(Slot* slot, const NamedThing* thing) const
{
    for (Slot* child : slot->children)
    {
        if (child->thing == thing)
            return indexOf(child);
        const QModelIndex below = findIn(child, thing);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

QModelIndex NamedThingsMdl::index(int row, int column, const QModelIndex& parent) const
{
    const Slot* s = slotOf(parent);
    if (row < 0 || row >= s->children.size() || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    return createIndex(row, column, s->children[row]);
}

QModelIndex NamedThingsMdl::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    Slot* owner = slotOf(index)->owner;
    // Modules sit directly under the root, and the root must appear to views as the invalid index,
    // not as a row.
    return owner == &d_root ? QModelIndex() : indexOf(owner);
}

int NamedThingsMdl::rowCount(const QModelIndex& parent) const
{
    return slotOf(parent)->children.size();
}

int NamedThingsMdl::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant NamedThingsMdl::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || d_codeModel == nullptr)
        return QVariant();
    const Slot* s = slotOf(index);
    const bool heading = s->kind != Slot::Decl;
    switch (role)
    {
    case Qt::DisplayRole:
        return heading ? QString(s_headings[s->kind]) : displayText(s->thing);
    case Qt::FontRole:
        return heading ? headingFont() : QVariant();
    case Qt::ForegroundRole:
        // The heading test has to come first, as a heading has no thing to ask for its id.
        return QBrush(heading || s->thing->id ? Qt::black : Qt::gray);
    default:
        return QVariant();
    }
}

// The invalid index stands for the root, which item views must not be able to select.
Qt::ItemFlags NamedThingsMdl::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

NamedThingsMdl::Slot* NamedThingsMdl::slotOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Slot*>(index.internalPointer()) : const_cast<Slot*>(&d_root);
}

QModelIndex NamedThingsMdl::indexOf(Slot* slot) const
{
    return createIndex(slot->row, 0, slot);
}

// The order of these calls is the order of the headings on screen, which differs from that of
// Slot::Kind. Only procedures have a parameter group.
void NamedThingsMdl::fillFromUnit(Slot* row, const CodeModel::Unit* unit)
{
    if (const CodeModel::Procedure* p = thing_cast<CodeModel::Procedure>(unit))
        addGroup(row, Slot::ParamHead, byLowerName(p->params));
    addGroup(row, Slot::ConstHead, byLowerName(unit->getConsts()));
    addGroup(row, Slot::TypeHead, byLowerName(unit->getNamedTypes()));
    addGroup(row, Slot::VarHead, byLowerName(unit->getVars()));
    addGroup(row, Slot::StubHead, byLowerName(unit->getUnknowns() + unit->getStubProcs()));
    addGroup(row, Slot::ProcHead, byLowerName(unit->procs));
}

void NamedThingsMdl::addGroup(Slot* row, quint8 heading, const ByName& things)
{
    // An empty group gets no heading at all.
    if (!things.isEmpty())
        addRows(new Slot(row, nullptr, heading), things);
}

void NamedThingsMdl::addRows(Slot* under, const ByName& things)
{
    for (NamedThing* t : things)
        expand(new Slot(under, t));
}

// Record members and the parameters of an element without a declaration are placed directly under
// the row, without a heading.
void NamedThingsMdl::expand(Slot* row)
{
    if (const CodeModel::Procedure* p = thing_cast<CodeModel::Procedure>(row->thing))
        fillFromUnit(row, p);
    else if (const CodeModel::Type* t = thing_cast<CodeModel::Type>(row->thing))
    {
        if (t->kind == CodeModel::Type::Record)
            addRows(row, byLowerName(t->members));
    }
    else if (const CodeModel::Element* e = thing_cast<CodeModel::Element>(row->thing))
    {
        if (e->decl == nullptr)
            addRows(row, byLowerName(e->params));
    }
}

// The tool runs without a GUI application, so fonts are made only when a view asks for one.
QVariant NamedThingsMdl::headingFont() const
{
    // The qualified call is needed because parent(const QModelIndex&) hides QObject's own. An
    // owner without a font property leads to the default font.
    const QObject* owner = QObject::parent();
    const QVariant parentFont = owner ? owner->property("font") : QVariant();
    QFont font = parentFont.canConvert<QFont>() ? parentFont.value<QFont>() : QFont();
    font.setItalic(true);
    return font;
}

}

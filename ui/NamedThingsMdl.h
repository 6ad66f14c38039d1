#ifndef OB_NAMEDTHINGSMDL_H
#define OB_NAMEDTHINGSMDL_H

#include <QAbstractItemModel>
#include "model/CodeModel.h"

namespace Ob
{
    // The Modules panel: every module with its declarations under headings, sorted by name.
    // It points into the code model, so it must be given the model again after every load.
    class NamedThingsMdl : public QAbstractItemModel
    {
        Q_OBJECT
    public:
        // Headings take the parent's font, so the window passes its tree view.
        explicit NamedThingsMdl(QObject* parent = nullptr);
        ~NamedThingsMdl() override;

        // Null empties the tree.
        void setCodeModel(CodeModel* model);
        CodeModel::NamedThing* getThing(const QModelIndex& index) const;
        QModelIndex findThing(const CodeModel::NamedThing* thing) const;

        QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
        QModelIndex parent(const QModelIndex& index) const override;
        int rowCount(const QModelIndex& parent = QModelIndex()) const override;
        int columnCount(const QModelIndex& parent = QModelIndex()) const override;
        QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
        Qt::ItemFlags flags(const QModelIndex& index) const override;

    private:
        struct Slot
        {
            enum Kind : quint8 { Decl, ParamHead, ConstHead, VarHead, TypeHead, ProcHead, StubHead };

            explicit Slot(Slot* parent = nullptr, CodeModel::NamedThing* shown = nullptr, quint8 slotKind = Decl);
            ~Slot();

            CodeModel::NamedThing* thing;
            quint8 kind;
            QList<Slot*> children;
            Slot* owner;
            int row; // the position among the owner's children, for parent() in constant time
        private:
            Q_DISABLE_COPY(Slot)
        };
        typedef QMap<QByteArray, CodeModel::NamedThing*> ByName;

        Slot* slotOf(const QModelIndex& index) const;
        QModelIndex indexOf(Slot* slot) const;
        QModelIndex findIn(Slot* slot, const CodeModel::NamedThing* thing) const;
        void fillFromUnit(Slot* row, const CodeModel::Unit* unit);
        void addGroup(Slot* row, quint8 heading, const ByName& things);
        void addRows(Slot* under, const ByName& things);
        void expand(Slot* row);
        QVariant headingFont() const;

        Slot d_root;
        CodeModel* d_codeModel = nullptr;
    };
}

#endif

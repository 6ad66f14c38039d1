#ifndef OB_LSP_ANSWERS_H
#define OB_LSP_ANSWERS_H

#include <QJsonArray>
#include <QJsonValue>
#include <QModelIndex>
#include <memory>
#include "lsp/Positions.h"

namespace Ob
{
    class NamedThingsMdl;
    class SynTree;

namespace Lsp
{
    struct Snapshot;

    // What the requests ask of one snapshot, in the protocol's terms. A position that finds no
    // identifier answers null, as the protocol has it for "nothing there".
    class Answers
    {
    public:
        explicit Answers(Snapshot& snapshot);
        ~Answers();

        QJsonValue definition(const QString& path, const Position& pos) const;
        QJsonValue references(const QString& path, const Position& pos, bool withDeclaration) const;
        QJsonValue highlights(const QString& path, const Position& pos) const;
        QJsonValue hover(const QString& path, const Position& pos, bool markdown) const;
        // The rows of the Modules panel for the modules of that file, nested, without the
        // heading rows, whose grouping the symbol kinds carry.
        QJsonValue documentSymbols(const QString& path);
        // Modules, module-level names and exported fields whose name holds query, ignoring case.
        QJsonValue workspaceSymbols(const QString& query) const;
        // The protocol's diagnostics of that file.
        QJsonArray diagnostics(const QString& path) const;

    private:
        struct Hit;
        Hit identAt(const QString& path, const Position& pos) const;
        QJsonObject location(const SynTree* id) const;
        QJsonObject range(const SynTree* id) const;
        QJsonObject declarationRange(const SynTree* decl, const SynTree* id) const;
        QJsonArray symbolsBelow(const QModelIndex& parent) const;

        Snapshot& d_snapshot;
        std::unique_ptr<NamedThingsMdl> d_outline; // made at the first outline asked for
    };
}
}

#endif

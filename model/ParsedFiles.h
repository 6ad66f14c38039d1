#ifndef OB_PARSEDFILES_H
#define OB_PARSEDFILES_H

#include <QHash>
#include <QList>
#include <QStringList>
#include <memory>
#include <vector>
#include "lexer/Errors.h"
#include "syntax/SynTree.h"

namespace Ob
{
    // What parsing one source file yields before the model takes it in: its tree unless the
    // file could not be read, its comments, and its diagnostics in the order they arose.
    struct ParsedFile
    {
        std::unique_ptr<FileTree> tree;
        QList<Token> comments;
        QList<Errors::Diagnostic> diagnostics;
        bool syntaxErrors = false;
    };

    // Files parse independently of each other, so they are spread over the cores the process
    // may run on; the results come in the order of the paths. A text given for a path stands
    // in for its file.
    std::vector<ParsedFile> parseSourceFiles(const QStringList& paths, const QHash<QString, QByteArray>& texts);
}

#endif

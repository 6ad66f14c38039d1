#ifndef OB_SAFEACCESS_H
#define OB_SAFEACCESS_H

#include "model/CodeModel.h"
#include "syntax/SynTree.h"

namespace Ob
{
    // Reading the model and its trees where unresolved names and syntax errors leave holes.

    inline bool isKind(const CodeModel::Type* t, int kind)
    {
        return t && t->kind == kind;
    }

    inline SynTree* child(const SynTree* node, int i)
    {
        return node ? node->children().value(i) : nullptr;
    }
}

#endif

#ifndef OB_HISTORY_H
#define OB_HISTORY_H

#include <QList>

namespace Ob
{
    class SynTree;

    // The identifiers the source view has shown, for going back and forward. The entries point
    // into the code model's trees, so a load must reset the history before the model goes.
    struct History
    {
        const SynTree* currentEntry = nullptr;
        QList<const SynTree*> backHistory;    // most recent last
        QList<const SynTree*> forwardHistory; // most recent last
        bool historyLock = false;             // while going back: showing records nothing

        // A new identifier shown; going forward stays possible.
        void record(const SynTree* id);
        // The entry to show, or null when there is none.
        const SynTree* goBack();
        const SynTree* goForward();
        void reset();
    };
}

#endif

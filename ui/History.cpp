/*
 * Moves entries between two stacks around currentEntry: each step pushes the current entry onto
 * one and pops the next from the other.
 */
#include "ui/History.h"

namespace Ob
{

void History::record(const SynTree* id)
{
    // Showing the current entry again adds nothing, so going back always leads to a different one.
    if (historyLock || id == currentEntry)
        return;
    if (currentEntry)
        backHistory.append(currentEntry);
    currentEntry = id;
}

const SynTree* History::goBack()
{
    if (backHistory.isEmpty())
        return nullptr;
    forwardHistory.append(currentEntry);
    currentEntry = backHistory.takeLast();
    return currentEntry;
}

const SynTree* History::goForward()
{
    if (forwardHistory.isEmpty())
        return nullptr;
    backHistory.append(currentEntry);
    currentEntry = forwardHistory.takeLast();
    return currentEntry;
}

void History::reset()
{
    currentEntry = nullptr;
    backHistory.clear();
    forwardHistory.clear();
}

}

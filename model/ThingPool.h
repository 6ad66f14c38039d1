#ifndef OB_THINGPOOL_H
#define OB_THINGPOOL_H

#include <cstddef>

namespace Ob
{
    // Memory for the model's named things, which a load makes by the hundred thousand and frees
    // all at once: each size has a list of freed places, and new places are cut one after the
    // other from large blocks asked for ahead, so that taking one costs a few instructions
    // instead of a walk through the heap's bins. Freed places are kept for the next load.
    // Safe to use from several threads at once.
    class ThingPool
    {
    public:
        static void* take(size_t bytes);
        static void give(void* place, size_t bytes);
    };
}

#endif

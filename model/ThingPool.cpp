/*
 * Serves small blocks from free lists, one per multiple of 16 bytes, and cuts new ones from the
 * current chunk when the list is empty. A freed block holds the link to the next in its own first
 * bytes, so the lists need no extra memory. Larger requests, and all requests under
 * OB_ARENA_PLAIN_NEW, go to the heap.
 */
#include "model/ThingPool.h"
#include "syntax/BlockArena.h"
#include <mutex>
#include <new>

namespace Ob
{

#ifdef OB_ARENA_PLAIN_NEW
void* ThingPool::take(size_t bytes)
{
    return ::operator new(bytes);
}

void ThingPool::give(void* place, size_t)
{
    ::operator delete(place);
}
#else
namespace
{
    const size_t Grain = 16;
    const size_t Largest = 256;
    const size_t ChunkBytes = size_t(1) << 20;

    struct Free
    {
        Free* next;
    };

    std::mutex s_lock;
    Free* s_free[Largest / Grain + 1] = {};
    char* s_next = nullptr;
    char* s_end = nullptr;

    // Rounds up: 16 bytes give class 1, 17 give class 2.
    size_t sizeClass(size_t bytes) { return (bytes + Grain - 1) / Grain; }
}

void* ThingPool::take(size_t bytes)
{
    if (bytes > Largest)
        return ::operator new(bytes);
    const size_t c = sizeClass(bytes);
    std::lock_guard<std::mutex> g(s_lock);
    if (Free* f = s_free[c])
    {
        s_free[c] = f->next;
        return f;
    }
    const size_t size = c * Grain;
    if (size_t(s_end - s_next) < size)
    {
        // the rest of the chunk before is left unused; a chunk is never given back
        s_next = static_cast<char*>(BlockArena::mapWhole(ChunkBytes));
        s_end = s_next + ChunkBytes;
    }
    void* p = s_next;
    s_next += size;
    return p;
}

// bytes must be the size passed to take, since it alone picks the list or the heap.
void ThingPool::give(void* place, size_t bytes)
{
    if (place == nullptr)
        return;
    if (bytes > Largest)
    {
        ::operator delete(place);
        return;
    }
    const size_t c = sizeClass(bytes);
    std::lock_guard<std::mutex> g(s_lock);
    Free* f = static_cast<Free*>(place);
    f->next = s_free[c];
    s_free[c] = f;
}
#endif

}

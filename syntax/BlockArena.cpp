#include "syntax/BlockArena.h"
#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>
#include <new>
#include <sys/mman.h>

namespace Ob
{

struct BlockArena::Block
{
    char* base = nullptr;
    size_t size = 0;
    size_t used = 0;
    int live = 0;        // arrays taken and not yet released
    bool full = false;   // no longer the block that arrays are taken from
    size_t populated = 0; // from the base, the memory asked for in advance
};

#ifdef OB_ARENA_PLAIN_NEW
// Under the address sanitizer every array is a heap block of its own, so that a read past its
// end is caught.
void* BlockArena::take(size_t bytes, Block*& block)
{
    block = nullptr;
    return ::operator new(bytes ? bytes : 1);
}

void BlockArena::release(void* array, size_t, Block*)
{
    ::operator delete(array);
}

void* BlockArena::mapWhole(size_t bytes)
{
    return ::operator new(bytes);
}
#else
namespace
{
    const size_t Page = 4096;
    const size_t BlockSize = size_t(32) << 20;
    const size_t Align = alignof(std::max_align_t);

    QMutex s_lock;
    BlockArena::Block* s_current = nullptr;

    size_t roundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

    // Memory is asked for a megabyte ahead of what is taken: in one call the system maps its
    // pages faster than on the first touch of each, and at most that much lies unused.
    const size_t PopulateStep = size_t(1) << 20;

    void populate(char* from, char* to)
    {
#ifdef MADV_POPULATE_WRITE
        if (to > from)
            madvise(from, size_t(to - from), MADV_POPULATE_WRITE); // an older system faults instead
#else
        Q_UNUSED(from);
        Q_UNUSED(to);
#endif
    }

    char* mapPages(size_t size)
    {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<char*>(p);
    }

    BlockArena::Block* mapBlock(size_t size)
    {
        size = roundUp(size, Page);
        BlockArena::Block* b = new BlockArena::Block;
        b->base = mapPages(size);
        b->size = size;
        return b;
    }

    void unmapWhenUnused(BlockArena::Block* b)
    {
        if (b->full && b->live == 0)
        {
            munmap(b->base, b->size);
            delete b;
        }
    }
}

void* BlockArena::take(size_t bytes, Block*& block)
{
    bytes = roundUp(bytes ? bytes : 1, Align);
    char* from = nullptr;
    char* to = nullptr;
    void* p = nullptr;
    {
        QMutexLocker g(&s_lock);
        // an array larger than a quarter block gets a block of its own
        if (bytes > BlockSize / 4)
        {
            block = mapBlock(bytes);
            block->full = true;
        }
        else
        {
            if (s_current == nullptr || s_current->size - s_current->used < bytes)
            {
                if (s_current)
                {
                    s_current->full = true;
                    unmapWhenUnused(s_current);
                }
                s_current = mapBlock(BlockSize);
            }
            block = s_current;
        }
        p = block->base + block->used;
        block->used += bytes;
        block->live++;
        from = block->base + block->populated;
        block->populated = qMax(block->populated, qMin(roundUp(block->used, PopulateStep), block->size));
        to = block->base + block->populated;
    }
    populate(from, to);
    return p;
}

void BlockArena::release(void* array, size_t bytes, Block* block)
{
    if (block == nullptr)
        return;
    QMutexLocker g(&s_lock);
    block->live--;
    if (block->full)
    {
        unmapWhenUnused(block);
        return;
    }
    if (block->live == 0)
    {
        // nothing of the block is used: it is taken from its start again
        madvise(block->base, block->populated, MADV_DONTNEED);
        block->used = block->populated = 0;
        return;
    }
    // only whole pages of the array: those at its ends may hold neighbours
    char* from = reinterpret_cast<char*>(roundUp(reinterpret_cast<size_t>(array), Page));
    char* to = reinterpret_cast<char*>((reinterpret_cast<size_t>(array) + bytes) / Page * Page);
    if (to > from)
        madvise(from, size_t(to - from), MADV_DONTNEED);
}

void* BlockArena::mapWhole(size_t bytes)
{
    bytes = roundUp(bytes, Page);
    char* p = mapPages(bytes);
    populate(p, p + bytes);
    return p;
}
#endif

}

#ifndef OB_BLOCKARENA_H
#define OB_BLOCKARENA_H

#include <cstddef>
#include <type_traits>
#include <utility>

// Under the address sanitizer the arena and the pool of model objects hand out plain heap
// blocks, so that a read past an array or a use after a free is caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OB_ARENA_PLAIN_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define OB_ARENA_PLAIN_NEW 1
#endif

namespace Ob
{
    // Memory for arrays that are written once and live long, such as the node arrays of syntax
    // trees: carved one after the other from large blocks, each mapped and unmapped whole. A
    // million lines of source make hundreds of megabytes of nodes in thousands of arrays, which
    // the heap would first fill with zeros and at the end free chunk by chunk. Safe to use from
    // several threads at once.
    class BlockArena
    {
    public:
        struct Block;
        // At least bytes of memory, aligned for any object; its block is returned in block.
        static void* take(size_t bytes, Block*& block);
        // One array of bytes taken from block is no longer used; the block goes back to the
        // system with the last of its arrays, once it takes no more. The pages of an array of
        // the block still taken from go back at once, so that a program that loads again and
        // again (the window, the language server) does not keep what it freed.
        static void release(void* array, size_t bytes, Block* block);
        // Memory of its own, asked for whole at once and never given back: for a pool that keeps
        // what it takes.
        static void* mapWhole(size_t bytes);
    };

    // An array of n plain values taken from the arena, left uninitialised, released with the
    // array.
    template <class T> class ArenaArray
    {
        static_assert(std::is_trivially_copyable<T>::value && std::is_trivially_destructible<T>::value,
                      "the arena holds plain values");
    public:
        ArenaArray() = default;
        explicit ArenaArray(size_t n) : d_data(static_cast<T*>(BlockArena::take(n * sizeof(T), d_block))), d_size(n) {}
        ArenaArray(ArenaArray&& o) noexcept { swap(o); }
        ArenaArray& operator=(ArenaArray&& o) noexcept
        {
            ArenaArray(std::move(o)).swap(*this);
            return *this;
        }
        ~ArenaArray()
        {
            if (d_data)
                BlockArena::release(d_data, d_size * sizeof(T), d_block);
        }
        T* data() const { return d_data; }
        size_t size() const { return d_size; }
        T& operator[](size_t i) const { return d_data[i]; }
    private:
        ArenaArray(const ArenaArray&) = delete;
        ArenaArray& operator=(const ArenaArray&) = delete;
        void swap(ArenaArray& o) noexcept
        {
            std::swap(d_block, o.d_block);
            std::swap(d_data, o.d_data);
            std::swap(d_size, o.d_size);
        }
        BlockArena::Block* d_block = nullptr; // before d_data: taking the array sets it
        T* d_data = nullptr;
        size_t d_size = 0;
    };
}

#endif

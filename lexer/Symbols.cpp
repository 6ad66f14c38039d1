#include "lexer/Symbols.h"
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace Ob
{

namespace
{
    uint hashOf(const char* data, int length)
    {
        return symbolHash(data, length) | 1; // 0 marks a free slot
    }

    // The bytes are those the table keeps for the symbol, which never move.
    struct Slot
    {
        uint hash = 0;
        Symbol symbol = 0;
        const char* data = nullptr;
        int length = 0;
    };

    // Open addressing over hashes and symbols; the bytes are compared where the table keeps them.
    class SlotIndex
    {
    public:
        SlotIndex() { grow(); }
        // The slot of the text, or the free slot where it belongs.
        Slot* find(uint hash, const char* data, int length)
        {
            const uint mask = uint(d_slots.size() - 1);
            for (uint i = (hash * 0x9E3779B1u) >> d_shift;; i = (i + 1) & mask)
            {
                Slot& s = d_slots[i];
                if (s.hash == 0)
                    return &s;
                if (s.hash == hash && s.length == length && sameBytes(s.data, data, length))
                    return &s;
            }
        }
        // Room for one more; call before find when the text may be new.
        void reserveOne()
        {
            if ((d_used + 1) * 2 > d_slots.size())
                grow();
        }
        void add(Slot* s, uint hash, Symbol symbol, const QByteArray& text)
        {
            s->hash = hash;
            s->symbol = symbol;
            s->data = text.constData();
            s->length = text.size();
            d_used++;
        }
    private:
        void grow()
        {
            std::vector<Slot> old(std::max<size_t>(1024, d_slots.size() * 2));
            old.swap(d_slots);
            d_shift = 32;
            for (size_t n = d_slots.size(); n > 1; n >>= 1)
                d_shift--;
            const uint mask = uint(d_slots.size() - 1);
            for (const Slot& s : old)
                if (s.hash != 0)
                {
                    uint i = (s.hash * 0x9E3779B1u) >> d_shift;
                    while (d_slots[i].hash != 0)
                        i = (i + 1) & mask;
                    d_slots[i] = s;
                }
        }
        std::vector<Slot> d_slots;
        uint d_shift = 32;
        size_t d_used = 0;
    };

    // The texts, in chunks that never move: a reader needs no lock.
    class Table
    {
    public:
        Table()
        {
            for (auto& c : d_chunks)
                c.store(nullptr, std::memory_order_relaxed);
            d_chunks[0].store(new QByteArray[ChunkSize], std::memory_order_release);
        }
        const QByteArray& text(Symbol s) const
        {
            return d_chunks[s >> ChunkBits].load(std::memory_order_acquire)[s & (ChunkSize - 1)];
        }
        Symbol intern(uint hash, const char* data, int length)
        {
            std::lock_guard<std::mutex> g(d_lock);
            d_index.reserveOne();
            Slot* slot = d_index.find(hash, data, length);
            if (slot->symbol)
                return slot->symbol;
            if (d_count >> ChunkBits >= MaxChunks)
                qFatal("more than %d different names and literals", int(MaxChunks * ChunkSize));
            const Symbol s = d_count++;
            auto& chunk = d_chunks[s >> ChunkBits];
            if (chunk.load(std::memory_order_relaxed) == nullptr)
                chunk.store(new QByteArray[ChunkSize], std::memory_order_release);
            QByteArray& text = chunk.load(std::memory_order_relaxed)[s & (ChunkSize - 1)];
            text = QByteArray(data, length);
            d_index.add(slot, hash, s, text);
            return s;
        }
        Symbol find(uint hash, const char* data, int length)
        {
            std::lock_guard<std::mutex> g(d_lock);
            return d_index.find(hash, data, length)->symbol;
        }
    private:
        enum { ChunkBits = 12, ChunkSize = 1 << ChunkBits, MaxChunks = 1 << 16 };
        std::mutex d_lock;
        SlotIndex d_index;
        std::atomic<QByteArray*> d_chunks[MaxChunks];
        Symbol d_count = 1; // 0 is the empty text
    };

    // Made once and never destroyed: texts handed out stay valid until the process ends.
    Table& table()
    {
        static Table* t = new Table;
        return *t;
    }

    // Each thread remembers the texts it has interned, so that it takes the table's lock only for
    // a text it meets for the first time.
    class Cache
    {
    public:
        Symbol intern(uint hash, const char* data, int length)
        {
            d_index.reserveOne();
            Slot* slot = d_index.find(hash, data, length);
            if (slot->symbol == 0)
            {
                const Symbol s = table().intern(hash, data, length);
                d_index.add(slot, hash, s, symbolText(s));
            }
            return slot->symbol;
        }
    private:
        SlotIndex d_index;
    };

    thread_local Cache t_cache;
}

Symbol intern(const char* data, int length)
{
    return length <= 0 ? 0 : t_cache.intern(hashOf(data, length), data, length);
}

Symbol intern(uint hash, const char* data, int length)
{
    return length <= 0 ? 0 : t_cache.intern(hash | 1, data, length);
}

Symbol findSymbol(const QByteArray& text)
{
    if (text.isEmpty())
        return 0;
    return table().find(hashOf(text.constData(), text.size()), text.constData(), text.size());
}

const QByteArray& symbolText(Symbol s)
{
    return table().text(s);
}

}

#ifndef OB_NAMEINDEX_H
#define OB_NAMEINDEX_H

#include <QByteArray>
#include <vector>
#include "lexer/Symbols.h"

namespace Ob
{
    // A name within what declares it: a field of a record, say.
    struct MemberName
    {
        const void* owner;
        Symbol name;
        bool operator==(const MemberName& o) const { return owner == o.owner && name == o.name; }
    };

    // Where a key's search starts, in a table of mask + 1 slots. Symbols are numbered in the
    // order texts are first met: the low bits spread well.
    inline size_t nameHome(Symbol name, size_t mask) { return (name * 0x9E3779B1u) & mask; }
    inline size_t nameHome(const MemberName& m, size_t mask)
    {
        const quint64 h = (quint64(quintptr(m.owner)) ^ (quint64(m.name) << 32)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & mask;
    }
    // The text 0 names nothing: an empty slot.
    inline Symbol nameOf(Symbol name) { return name; }
    inline Symbol nameOf(const MemberName& m) { return m.name; }

    // The names declared in a scope, hashed by their interned numbers. Looking a name up costs
    // no comparison of bytes; most scopes hold a handful of names, the global one and a
    // module's hundreds.
    template <class Thing, class Key = Symbol> class NameIndex
    {
    public:
        Thing* value(Key name) const
        {
            const Slot* s = find(name);
            return s ? s->thing : nullptr;
        }
        Thing* value(const QByteArray& name) const { return value(findSymbol(name)); }
        bool contains(Key name) const { return find(name) != nullptr; }
        bool contains(const QByteArray& name) const { return contains(findSymbol(name)); }
        // Replaces what the name stood for.
        void insert(Key name, Thing* thing)
        {
            if (nameOf(name) == 0)
                return;
            if ((d_size + 1) * 2 > d_slots.size())
                grow();
            Slot* s = slotOf(name);
            if (nameOf(s->name) == 0)
                d_size++;
            s->name = name;
            s->thing = thing;
        }
        void insert(const QByteArray& name, Thing* thing) { insert(intern(name), thing); }
        int size() const { return int(d_size); }
        bool isEmpty() const { return d_size == 0; }
        void clear()
        {
            d_slots.clear();
            d_size = 0;
        }

    private:
        struct Slot
        {
            Key name{};
            Thing* thing = nullptr;
        };
        Slot* slotOf(Key name)
        {
            const size_t mask = d_slots.size() - 1;
            for (size_t i = nameHome(name, mask);; i = (i + 1) & mask)
                if (d_slots[i].name == name || nameOf(d_slots[i].name) == 0)
                    return &d_slots[i];
        }
        const Slot* find(Key name) const
        {
            if (d_size == 0 || nameOf(name) == 0)
                return nullptr;
            const size_t mask = d_slots.size() - 1;
            for (size_t i = nameHome(name, mask);; i = (i + 1) & mask)
            {
                if (d_slots[i].name == name)
                    return &d_slots[i];
                if (nameOf(d_slots[i].name) == 0)
                    return nullptr;
            }
        }
        void grow()
        {
            std::vector<Slot> old(d_slots.empty() ? 8 : d_slots.size() * 2);
            old.swap(d_slots);
            for (const Slot& s : old)
                if (nameOf(s.name) != 0)
                    *slotOf(s.name) = s;
        }

        std::vector<Slot> d_slots;
        size_t d_size = 0;
    };
}

#endif

#ifndef OB_NAMEINDEX_H
#define OB_NAMEINDEX_H

#include <QByteArray>
#include <vector>
#include "lexer/Symbols.h"

namespace Ob
{
    // The names declared in a scope, hashed by their interned numbers. Looking a name up costs
    // no comparison of bytes; most scopes hold a handful of names, the global one and a
    // module's hundreds.
    template <class Thing> class NameIndex
    {
    public:
        Thing* value(Symbol name) const
        {
            const Slot* s = find(name);
            return s ? s->thing : nullptr;
        }
        Thing* value(const QByteArray& name) const { return value(findSymbol(name)); }
        bool contains(Symbol name) const { return find(name) != nullptr; }
        bool contains(const QByteArray& name) const { return contains(findSymbol(name)); }
        // Replaces what the name stood for.
        void insert(Symbol name, Thing* thing)
        {
            if (name == 0)
                return;
            if ((d_size + 1) * 2 > d_slots.size())
                grow();
            Slot* s = slotOf(name);
            if (s->name == 0)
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
            Symbol name = 0;
            Thing* thing = nullptr;
        };
        // Symbols are numbered in the order texts are first met: the low bits spread well.
        size_t home(Symbol name) const { return (name * 0x9E3779B1u) & (d_slots.size() - 1); }
        Slot* slotOf(Symbol name)
        {
            for (size_t i = home(name);; i = (i + 1) & (d_slots.size() - 1))
                if (d_slots[i].name == name || d_slots[i].name == 0)
                    return &d_slots[i];
        }
        const Slot* find(Symbol name) const
        {
            if (d_size == 0 || name == 0)
                return nullptr;
            for (size_t i = home(name);; i = (i + 1) & (d_slots.size() - 1))
            {
                if (d_slots[i].name == name)
                    return &d_slots[i];
                if (d_slots[i].name == 0)
                    return nullptr;
            }
        }
        void grow()
        {
            std::vector<Slot> old(d_slots.empty() ? 8 : d_slots.size() * 2);
            old.swap(d_slots);
            for (const Slot& s : old)
                if (s.name != 0)
                    *slotOf(s.name) = s;
        }

        std::vector<Slot> d_slots;
        size_t d_size = 0;
    };
}

#endif

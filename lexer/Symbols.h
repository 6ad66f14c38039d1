#ifndef OB_SYMBOLS_H
#define OB_SYMBOLS_H

#include <QByteArray>
#include <cstring>

namespace Ob
{
    // The number of an interned text: equal bytes get one number for the whole run, and the
    // number gives the bytes back. 0 is the empty text. Names are compared and indexed by
    // their numbers.
    typedef quint32 Symbol;

    // Any thread may intern and look up. The table is process-wide and never shrinks, so a
    // number stays valid and its bytes stay where they are.
    Symbol intern(const char* data, int length);
    // The same with the hash of the bytes, reckoned as they were read.
    Symbol intern(uint hash, const char* data, int length);
    inline Symbol intern(const QByteArray& text) { return intern(text.constData(), text.size()); }
    // 0 when the text was never interned (or is empty).
    Symbol findSymbol(const QByteArray& text);
    const QByteArray& symbolText(Symbol s);

    // FNV-1a: names are short, and one multiplication per byte is all it costs.
    constexpr uint SymbolHashStart = 2166136261u;
    inline uint symbolHash(uint h, char c) { return (h ^ uchar(c)) * 16777619u; }
    inline uint symbolHash(const char* data, int length)
    {
        uint h = SymbolHashStart;
        for (int i = 0; i < length; i++)
            h = symbolHash(h, data[i]);
        return h;
    }

    // Whether the length bytes at a and at b are the same. Names are short: comparing them in
    // place costs less than a call to memcmp.
    inline bool sameBytes(const char* a, const char* b, int length)
    {
        for (; length >= 8; length -= 8, a += 8, b += 8)
        {
            quint64 x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            if (x != y)
                return false;
        }
        for (int i = 0; i < length; i++)
            if (a[i] != b[i])
                return false;
        return true;
    }
}

#endif

#ifndef TARNWICK_RUNTIME_GLOBAL_H
#define TARNWICK_RUNTIME_GLOBAL_H

// What C++ translated from Oberon-07 stands on: the base of modules and records, SET, the
// three kinds of arrays and the predeclared procedures that are called by their names.
// Standard C++17 only; it is copied unchanged next to the translated files.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

template<class T> class _ValArray;
template<class T> class _VarArray;
template<class T, int N> class _FxArray;

// Oberon identifiers never contain an underscore, so no translated name can meet these.
namespace oberon_rt
{
    // A failed check stops an Oberon program; there is no caller to hand the failure to.
    [[noreturn]] inline void trap(const char* what)
    {
        std::fprintf(stderr, "trap: %s\n", what);
        std::abort();
    }

    inline int checked(int index, int length)
    {
        if (static_cast<unsigned>(index) >= static_cast<unsigned>(length))
            trap("index out of range");
        return index;
    }

    template<class P> P guarded(P p)
    {
        if (!p)
            trap("type guard failed");
        return p;
    }

    // One-character strings arrive as char literals; where a string is expected they need
    // a 0X-terminated home that outlives every expression.
    inline const char* oneCharString(char c)
    {
        struct Table
        {
            char s[256][2] = {};
            constexpr Table()
            {
                for (int i = 0; i < 256; ++i)
                    s[i][0] = static_cast<char>(i);
            }
        };
        static constexpr Table table;
        return table.s[static_cast<unsigned char>(c)];
    }

    // Oberon array assignment: the whole source, a string with its 0X; a source longer than
    // the destination traps.
    template<class T> void copyInto(T* dst, int room, const _ValArray<T>& src)
    {
        if (src.length() > room)
            trap("array assignment: source longer than destination");
        for (int i = 0; i < src.length(); ++i)
            dst[i] = src[i];
    }
}

class _Root
{
public:
    virtual ~_Root() = default;

    // Type guard: T is a record type on a record, a pointer type through a pointer.
    template<class T> std::conditional_t<std::is_pointer_v<T>, T, T&> _to()
    {
        if constexpr (std::is_pointer_v<T>)
            return oberon_rt::guarded(dynamic_cast<T>(this));
        else
            return *oberon_rt::guarded(dynamic_cast<T*>(this));
    }

    // Guards on record value parameters, which are passed as const references.
    template<class T> const T& _to() const
    {
        return *oberon_rt::guarded(dynamic_cast<const T*>(this));
    }
};

// Elements outside 0..31 belong to no set: adding one changes nothing.
class _Set
{
public:
    constexpr _Set() = default;
    constexpr _Set(int from, int to) : d_bits(range(from, to)) {}

    constexpr bool contains(int x) const { return (d_bits & bit(x)) != 0; }
    constexpr unsigned long to_ulong() const { return d_bits; }

    friend constexpr _Set operator+(_Set s, int x) { return of(s.d_bits | bit(x)); }
    friend constexpr _Set operator+(_Set a, _Set b) { return of(a.d_bits | b.d_bits); }
    friend constexpr _Set operator-(_Set a, _Set b) { return of(a.d_bits & ~b.d_bits); }
    friend constexpr _Set operator*(_Set a, _Set b) { return of(a.d_bits & b.d_bits); }
    friend constexpr _Set operator/(_Set a, _Set b) { return of(a.d_bits ^ b.d_bits); }
    friend constexpr _Set operator-(_Set s) { return of(~s.d_bits); }

    friend constexpr bool operator==(_Set a, _Set b) { return a.d_bits == b.d_bits; }
    friend constexpr bool operator!=(_Set a, _Set b) { return a.d_bits != b.d_bits; }
    friend constexpr bool operator<=(_Set a, _Set b) { return (a.d_bits & ~b.d_bits) == 0; }
    friend constexpr bool operator>=(_Set a, _Set b) { return b <= a; }

private:
    static constexpr std::uint32_t bit(int x) { return x >= 0 && x < 32 ? std::uint32_t(1) << x : 0; }
    static constexpr std::uint32_t range(int from, int to)
    {
        from = from < 0 ? 0 : from;
        to = to > 31 ? 31 : to;
        return from > to ? 0 : (~std::uint32_t(0) >> (31 - to)) & (~std::uint32_t(0) << from);
    }
    static constexpr _Set of(std::uint32_t bits)
    {
        _Set s;
        s.d_bits = bits;
        return s;
    }

    std::uint32_t d_bits = 0;
};

// An open-array value parameter: a read-only view of the caller's array or string.
template<class T> class _ValArray
{
public:
    template<int N> _ValArray(const _FxArray<T, N>& a) : d_elems(a.data()), d_length(N) {}
    _ValArray(const _VarArray<T>& a) : d_elems(a.data()), d_length(a.length()) {}
    // A string literal, its 0X counted as in Oberon: LEN("abc") is 4.
    template<std::size_t N> _ValArray(const T (&literal)[N]) : d_elems(literal), d_length(int(N)) {}
    template<class C, std::enable_if_t<std::is_same_v<C, char> && std::is_same_v<T, C>, int> = 0>
    _ValArray(C c) : d_elems(oberon_rt::oneCharString(c)), d_length(2) {}
    // A character written in hexadecimal (9X) arrives as its ordinal.
    template<class C, std::enable_if_t<std::is_same_v<C, int> && std::is_same_v<T, char>, int> = 0>
    _ValArray(C c) : d_elems(oberon_rt::oneCharString(char(c))), d_length(2) {}

    const T& operator[](int i) const { return d_elems[oberon_rt::checked(i, d_length)]; }
    int length() const { return d_length; }
    const T* data() const { return d_elems; }

private:
    const T* d_elems;
    int d_length;
};

// An open-array VAR parameter: copies refer to the same array, assignment writes into it.
template<class T> class _VarArray
{
public:
    template<int N> _VarArray(_FxArray<T, N>& a) : d_elems(a.data()), d_length(N) {}
    _VarArray(const _VarArray&) = default;

    // Oberon assigns only strings to an open array.
    _VarArray& operator=(const _ValArray<T>& src)
    {
        oberon_rt::copyInto(d_elems, d_length, src);
        return *this;
    }
    _VarArray& operator=(const _VarArray&) = delete;

    T& operator[](int i) const { return d_elems[oberon_rt::checked(i, d_length)]; }
    int length() const { return d_length; }
    T* data() const { return d_elems; }

private:
    T* d_elems;
    int d_length;
};

// N is 0 where the length is not known.
template<class T, int N> class _FxArray
{
public:
    _FxArray& operator=(const _ValArray<T>& src)
    {
        oberon_rt::copyInto(data(), N, src);
        return *this;
    }

    T& operator[](int i) { return d_elems[oberon_rt::checked(i, N)]; }
    const T& operator[](int i) const { return d_elems[oberon_rt::checked(i, N)]; }
    static constexpr int length() { return N; }
    T* data() { return d_elems.data(); }
    const T* data() const { return d_elems.data(); }

private:
    std::array<T, N> d_elems;
};

namespace oberon_rt
{
    template<class T> struct isCharArray : std::false_type {};
    template<int N> struct isCharArray<_FxArray<char, N>> : std::true_type {};
    template<> struct isCharArray<_ValArray<char>> : std::true_type {};
    template<> struct isCharArray<_VarArray<char>> : std::true_type {};

    // At least one side must be a char array, so comparisons of plain chars stay built in.
    template<class A, class B>
    using ifStrings = std::enable_if_t<(isCharArray<A>::value || isCharArray<B>::value)
            && std::is_convertible_v<const A&, _ValArray<char>>
            && std::is_convertible_v<const B&, _ValArray<char>>, bool>;

    // Up to the first 0X, the end of an array counting as one; CHAR ordinals are unsigned.
    inline int compare(const _ValArray<char>& a, const _ValArray<char>& b)
    {
        for (int i = 0;; ++i)
        {
            const int x = i < a.length() ? static_cast<unsigned char>(a[i]) : 0;
            const int y = i < b.length() ? static_cast<unsigned char>(b[i]) : 0;
            if (x != y || x == 0)
                return x - y;
        }
    }
}

template<class A, class B> oberon_rt::ifStrings<A, B> operator==(const A& a, const B& b) { return oberon_rt::compare(a, b) == 0; }
template<class A, class B> oberon_rt::ifStrings<A, B> operator!=(const A& a, const B& b) { return oberon_rt::compare(a, b) != 0; }
template<class A, class B> oberon_rt::ifStrings<A, B> operator<(const A& a, const B& b) { return oberon_rt::compare(a, b) < 0; }
template<class A, class B> oberon_rt::ifStrings<A, B> operator<=(const A& a, const B& b) { return oberon_rt::compare(a, b) <= 0; }
template<class A, class B> oberon_rt::ifStrings<A, B> operator>(const A& a, const B& b) { return oberon_rt::compare(a, b) > 0; }
template<class A, class B> oberon_rt::ifStrings<A, B> operator>=(const A& a, const B& b) { return oberon_rt::compare(a, b) >= 0; }

// Oberon's DIV and MOD round towards minus infinity: the remainder takes the divisor's sign.
// These and the other integer functions are constexpr, so constants may be made of them.
constexpr int DIV(int a, int b)
{
    if (b == 0)
        oberon_rt::trap("division by zero");
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr int MOD(int a, int b)
{
    if (b == 0)
        oberon_rt::trap("division by zero");
    const int r = a % b;
    return r != 0 && (r < 0) != (b < 0) ? r + b : r;
}

constexpr int ABS(int x) { return x < 0 ? -x : x; }
constexpr float ABS(float x) { return x < 0 ? -x : x; }
// REAL literals are written as C++ double literals.
constexpr double ABS(double x) { return x < 0 ? -x : x; }

template<class A> int LEN(const A& a) { return a.length(); }
template<class T, std::size_t N> constexpr int LEN(const T (&)[N]) { return int(N); }

// Shift counts are taken modulo 32, as the hardware of the Oberon machine does.
constexpr int LSL(int x, int n) { return int(unsigned(x) << (n & 31)); }
constexpr int ASR(int x, int n) { return x < 0 ? ~(~x >> (n & 31)) : x >> (n & 31); }
constexpr int ROR(int x, int n)
{
    const unsigned u = unsigned(x);
    return int((u >> (n & 31)) | (u << ((32 - (n & 31)) & 31)));
}

inline int FLOOR(double x) { return int(std::floor(x)); }
inline float FLT(int x) { return float(x); }

inline void INCL(_Set& s, int x) { s = s + x; }
inline void EXCL(_Set& s, int x) { s = s - _Set(x, x); }

inline void ASSERT(bool ok)
{
    if (!ok)
        oberon_rt::trap("assertion failed");
}

inline void PACK(float& x, int n) { x = std::ldexp(x, n); }

// The mantissa in [1, 2); zero stays zero with exponent 0.
inline void UNPK(float& x, int& n)
{
    if (x == 0)
    {
        n = 0;
        return;
    }
    x = 2 * std::frexp(x, &n);
    --n;
}

// There are no LEDs to light here.
inline void LED(int) {}

#endif

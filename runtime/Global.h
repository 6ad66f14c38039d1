#ifndef TARNWICK_RUNTIME_GLOBAL_H
#define TARNWICK_RUNTIME_GLOBAL_H

// What C++ translated from Oberon-07 stands on: the base of modules and records, SET, the
// three kinds of arrays, integer arithmetic that wraps, the checks that trap, the predeclared
// procedures that are called by their names, and module SYSTEM. Standard C++17 and two GCC and
// Clang built-ins that give a call's position. Its companion _Global.cpp holds the parts that
// need the C library, so that this header defines no macro (EOF, NULL, stdin ...) that could
// meet an Oberon name; every name it declares has an underscore, which Oberon names never
// have, or is the name of an Oberon predeclared procedure or of SYSTEM.
//
// Positions: translated bodies carry #line directives with the Oberon source's lines, so a
// check that fails names the Oberon file and line.

#include <cstdint>
#include <type_traits>

template<class T> class _ValArray;
template<class T> class _VarArray;
template<class T, int N> class _FxArray;

namespace oberon_rt
{
    // A failed check stops an Oberon program; there is no caller to hand the failure to. The
    // exit status is the trap's number, as the Oberon system numbers its traps; a null file
    // is a position not known.
    enum TrapCode { IndexTrap = 1, GuardTrap = 2, CopyTrap = 3, ProcedureTrap = 5, DivisionTrap = 6,
                    AssertTrap = 7, CaseTrap = 8, RangeTrap = 9 };
    [[noreturn]] void trap(int code, const char* file, int line);

    // The command line, for the platform modules that hand it to the program.
    void setArguments(int argc, char** argv);
    int argumentCount();
    const char* argument(int i);

    // An index with the position of its use, so that a failed check can name it.
    struct Index
    {
        Index(int i, const char* f = __builtin_FILE(), int l = __builtin_LINE()) : value(i), file(f), line(l) {}
        int value;
        const char* file;
        int line;
    };

    inline int checked(Index i, int length)
    {
        if (static_cast<unsigned>(i.value) >= static_cast<unsigned>(length))
            trap(IndexTrap, i.file, i.line);
        return i.value;
    }

    template<class P> P guarded(P p, const char* file, int line)
    {
        if (!p)
            trap(GuardTrap, file, line);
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

    // The shape of an open array: T is its element, itself an open array for ARRAY OF ARRAY.
    template<class T> struct Open
    {
        typedef T Elem;
        static constexpr int depth = 0;
    };
    template<class T> struct Open<_ValArray<T>>
    {
        typedef typename Open<T>::Elem Elem;
        static constexpr int depth = 1 + Open<T>::depth;
    };
    template<class T> struct Open<_VarArray<T>>
    {
        typedef typename Open<T>::Elem Elem;
        static constexpr int depth = 1 + Open<T>::depth;
    };

    // A fixed array seen as D open dimensions of E: its lengths, outermost first.
    template<class A, int D, class E> struct Fixed
    {
        static constexpr bool fits = D == 0 && std::is_same_v<A, E>;
        static void lengths(int*) {}
    };
    template<class T, int N, int D, class E> struct Fixed<_FxArray<T, N>, D, E>
    {
        static constexpr bool fits = D == 0 ? std::is_same_v<_FxArray<T, N>, E> : Fixed<T, D - 1, E>::fits;
        static void lengths(int* l)
        {
            if constexpr (D > 0)
            {
                l[0] = N;
                Fixed<T, D - 1, E>::lengths(l + 1);
            }
        }
    };

    // Oberon array assignment: the whole source, a string with its 0X; a source longer than
    // the destination traps.
    template<class T> void copyInto(T* dst, int room, const _ValArray<T>& src, const char* file, int line)
    {
        if (src.length() > room)
            trap(CopyTrap, file, line);
        for (int i = 0; i < src.length(); ++i)
            dst[i] = src.data()[i];
    }
}

class _Root
{
public:
    virtual ~_Root() = default;

    // Type guard on a record: T is a record type.
    template<class T> T& _to(const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        return *oberon_rt::guarded(dynamic_cast<T*>(this), file, line);
    }

    // Guards on record value parameters, which are passed as const references.
    template<class T> const T& _to(const char* file = __builtin_FILE(), int line = __builtin_LINE()) const
    {
        return *oberon_rt::guarded(dynamic_cast<const T*>(this), file, line);
    }
};

// A type guard through a pointer: T is the pointer type or its record type; NIL fails it.
template<class T, class P>
std::conditional_t<std::is_pointer_v<T>, T, T*> _Guard(P* p, const char* file = __builtin_FILE(),
                                                        int line = __builtin_LINE())
{
    typedef std::conditional_t<std::is_pointer_v<T>, T, T*> Target;
    return oberon_rt::guarded(p ? dynamic_cast<Target>(p) : Target(), file, line);
}

// x IS T on a pointer (NIL is no T) or on a record.
template<class T, class X> bool _Is(const X& x)
{
    if constexpr (std::is_pointer_v<X>)
    {
        typedef std::conditional_t<std::is_pointer_v<T>, std::remove_pointer_t<T>, T> Record;
        return x != nullptr && dynamic_cast<const Record*>(x) != nullptr;
    }
    else
        return dynamic_cast<const T*>(&x) != nullptr;
}

// A call through a procedure variable that holds NIL traps.
template<class P> P _Call(P p, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (p == nullptr)
        oberon_rt::trap(oberon_rt::ProcedureTrap, file, line);
    return p;
}

// CASE without a label for the value.
[[noreturn]] inline void _NoCase(const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    oberon_rt::trap(oberon_rt::CaseTrap, file, line);
}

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

    static constexpr _Set of(std::uint32_t bits)
    {
        _Set s;
        s.d_bits = bits;
        return s;
    }

private:
    static constexpr std::uint32_t bit(int x) { return x >= 0 && x < 32 ? std::uint32_t(1) << x : 0; }
    static constexpr std::uint32_t range(int from, int to)
    {
        from = from < 0 ? 0 : from;
        to = to > 31 ? 31 : to;
        return from > to ? 0 : (~std::uint32_t(0) >> (31 - to)) & (~std::uint32_t(0) << from);
    }

    std::uint32_t d_bits = 0;
};

// An open-array value parameter: a read-only view of the caller's array or string. For
// ARRAY OF ARRAY OF E, T is _ValArray<E>: the view holds the address of the first E and the
// length of each dimension, and indexing it gives the view of one row.
template<class T> class _ValArray
{
public:
    typedef typename oberon_rt::Open<T>::Elem Elem;
    static constexpr int depth = 1 + oberon_rt::Open<T>::depth;

    template<class A, std::enable_if_t<oberon_rt::Fixed<A, depth, Elem>::fits, int> = 0>
    _ValArray(const A& a) : d_elems(reinterpret_cast<const Elem*>(a.data()))
    {
        oberon_rt::Fixed<A, depth, Elem>::lengths(d_lengths);
    }
    template<class V, std::enable_if_t<std::is_same_v<typename V::Elem, Elem> && V::depth == depth, int> = 0>
    _ValArray(const V& v) : d_elems(v.data())
    {
        v.lengthsInto(d_lengths);
    }
    // A string literal, its 0X counted as in Oberon: LEN("abc") is 4.
    template<int N, class C, std::enable_if_t<std::is_same_v<C, char> && std::is_same_v<T, C>, int> = 0>
    constexpr _ValArray(const C (&literal)[N]) : d_elems(literal), d_lengths{ N } {}
    template<class C, std::enable_if_t<std::is_same_v<C, char> && std::is_same_v<T, C>, int> = 0>
    _ValArray(C c) : d_elems(oberon_rt::oneCharString(c)), d_lengths{ 2 } {}
    // One row of an array of more dimensions.
    _ValArray(const Elem* elems, const int* lengths) : d_elems(elems)
    {
        for (int i = 0; i < depth; ++i)
            d_lengths[i] = lengths[i];
    }

    decltype(auto) operator[](oberon_rt::Index i) const
    {
        const int at = oberon_rt::checked(i, d_lengths[0]);
        if constexpr (depth == 1)
            return static_cast<const Elem&>(d_elems[at]);
        else
            return T(d_elems + at * rowSize(), d_lengths + 1);
    }
    constexpr int length() const { return d_lengths[0]; }
    constexpr const Elem* data() const { return d_elems; }
    void lengthsInto(int* l) const
    {
        for (int i = 0; i < depth; ++i)
            l[i] = d_lengths[i];
    }

private:
    int rowSize() const
    {
        int n = 1;
        for (int i = 1; i < depth; ++i)
            n *= d_lengths[i];
        return n;
    }

    const Elem* d_elems;
    int d_lengths[depth];
};

// An open-array VAR parameter: copies refer to the same array, assignment writes into it.
template<class T> class _VarArray
{
public:
    typedef typename oberon_rt::Open<T>::Elem Elem;
    static constexpr int depth = 1 + oberon_rt::Open<T>::depth;

    template<class A, std::enable_if_t<oberon_rt::Fixed<A, depth, Elem>::fits, int> = 0>
    _VarArray(A& a) : d_elems(reinterpret_cast<Elem*>(a.data()))
    {
        oberon_rt::Fixed<A, depth, Elem>::lengths(d_lengths);
    }
    // ARRAY OF BYTE takes the bytes of any variable, as the Oberon system's SYSTEM allows.
    template<class A, std::enable_if_t<std::is_same_v<Elem, std::uint8_t> && depth == 1
                                       && !oberon_rt::Fixed<A, depth, Elem>::fits
                                       && !std::is_same_v<A, _VarArray>, int> = 0>
    _VarArray(A& a) : d_elems(reinterpret_cast<Elem*>(&a)), d_lengths{ int(sizeof(A)) } {}
    _VarArray(const _VarArray&) = default;
    _VarArray(Elem* elems, const int* lengths) : d_elems(elems)
    {
        for (int i = 0; i < depth; ++i)
            d_lengths[i] = lengths[i];
    }

    // d := s copies the whole of s, which may be any array of the same elements; an assignment
    // cannot tell its position, so a trap there names none.
    template<class A> _VarArray& operator=(const A& src) { return assign(_ValArray<T>(src), nullptr, 0); }
    _VarArray& operator=(const _VarArray& src) { return assign(_ValArray<T>(src), nullptr, 0); }
    _VarArray& assign(const _ValArray<T>& src, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        const int room = d_lengths[0] * rowSize();
        const int size = src.length() * rowSize();
        if (size > room)
            oberon_rt::trap(oberon_rt::CopyTrap, file, line);
        for (int i = 0; i < size; ++i)
            d_elems[i] = src.data()[i];
        return *this;
    }

    decltype(auto) operator[](oberon_rt::Index i) const
    {
        const int at = oberon_rt::checked(i, d_lengths[0]);
        if constexpr (depth == 1)
            return static_cast<Elem&>(d_elems[at]);
        else
            return T(d_elems + at * rowSize(), d_lengths + 1);
    }
    int length() const { return d_lengths[0]; }
    Elem* data() const { return d_elems; }
    void lengthsInto(int* l) const
    {
        for (int i = 0; i < depth; ++i)
            l[i] = d_lengths[i];
    }

private:
    int rowSize() const
    {
        int n = 1;
        for (int i = 1; i < depth; ++i)
            n *= d_lengths[i];
        return n;
    }

    Elem* d_elems;
    int d_lengths[depth];
};

// N is 0 where the length is not known.
template<class T, int N> class _FxArray
{
public:
    template<class A, std::enable_if_t<std::is_convertible_v<const A&, _ValArray<T>>
                                       && !std::is_same_v<A, _FxArray>, int> = 0>
    _FxArray& operator=(const A& src)
    {
        return assign(_ValArray<T>(src), nullptr, 0);
    }
    _FxArray& assign(const _ValArray<T>& src, const char* file = __builtin_FILE(), int line = __builtin_LINE())
    {
        oberon_rt::copyInto(data(), N, src, file, line);
        return *this;
    }

    T& operator[](oberon_rt::Index i) { return d_elems[oberon_rt::checked(i, N)]; }
    const T& operator[](oberon_rt::Index i) const { return d_elems[oberon_rt::checked(i, N)]; }
    static constexpr int length() { return N; }
    T* data() { return d_elems; }
    const T* data() const { return d_elems; }

private:
    T d_elems[N > 0 ? N : 1];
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
            const int x = i < a.length() ? static_cast<unsigned char>(a.data()[i]) : 0;
            const int y = i < b.length() ? static_cast<unsigned char>(b.data()[i]) : 0;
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

// Integer arithmetic wraps around as on the machines Oberon runs on, without the undefined
// behaviour of a signed overflow in C++.
constexpr int _Add(int a, int b) { return int(unsigned(a) + unsigned(b)); }
constexpr int _Sub(int a, int b) { return int(unsigned(a) - unsigned(b)); }
constexpr int _Mul(int a, int b) { return int(unsigned(a) * unsigned(b)); }
constexpr int _Neg(int a) { return int(0u - unsigned(a)); }
template<class T> constexpr void _Inc(T& x, int n = 1) { x = T(_Add(x, n)); }
template<class T> constexpr void _Dec(T& x, int n = 1) { x = T(_Sub(x, n)); }

// Oberon's DIV and MOD round towards minus infinity: the remainder takes the divisor's sign.
// These and the other integer functions are constexpr, so constants may be made of them.
constexpr int DIV(int a, int b, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (b == 0)
        oberon_rt::trap(oberon_rt::DivisionTrap, file, line);
    if (b == -1)
        return _Neg(a);
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

constexpr int MOD(int a, int b, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (b == 0)
        oberon_rt::trap(oberon_rt::DivisionTrap, file, line);
    if (b == -1)
        return 0;
    const int r = a % b;
    return r != 0 && (r < 0) != (b < 0) ? r + b : r;
}

constexpr int ABS(int x) { return x < 0 ? _Neg(x) : x; }
constexpr float ABS(float x) { return x < 0 ? -x : x; }
constexpr double ABS(double x) { return x < 0 ? -x : x; }

template<class A> constexpr int LEN(const A& a) { return a.length(); }
template<class T, int N> constexpr int LEN(const T (&)[N]) { return N; }

// Shift counts are taken modulo 32, as the hardware of the Oberon machine does.
constexpr int LSL(int x, int n) { return int(unsigned(x) << (n & 31)); }
constexpr int ASR(int x, int n) { return x < 0 ? ~(~x >> (n & 31)) : x >> (n & 31); }
constexpr int ROR(int x, int n)
{
    const unsigned u = unsigned(x);
    return int((u >> (n & 31)) | (u << ((32 - (n & 31)) & 31)));
}

constexpr _Set ROR(_Set s, int n) { return _Set::of(std::uint32_t(ROR(int(s.to_ulong()), n))); }

// A value outside INTEGER has no floor there.
constexpr int FLOOR(double x, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!(x >= -2147483648.0 && x < 2147483648.0))
        oberon_rt::trap(oberon_rt::RangeTrap, file, line);
    const int i = int(x);
    return x < i ? i - 1 : i;
}
constexpr float FLT(int x) { return float(x); }

inline void INCL(_Set& s, int x) { s = s + x; }
inline void EXCL(_Set& s, int x) { s = s - _Set(x, x); }

inline void ASSERT(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    if (!ok)
        oberon_rt::trap(oberon_rt::AssertTrap, file, line);
}

void PACK(float& x, int n);
// The mantissa in [1, 2); zero stays zero with exponent 0.
void UNPK(float& x, int& n);

// There are no LEDs to light here.
inline void LED(int) {}

// The module SYSTEM of the Oberon system as far as a PC can have it: addresses are the
// machine's, so ADR gives a 64-bit address that GET, PUT, BIT and COPY take.
namespace SYSTEM
{
    typedef std::intptr_t Address;

    template<class T> Address ADR(T& v) { return reinterpret_cast<Address>(&v); }
    template<class T> Address ADR(const _ValArray<T>& a) { return reinterpret_cast<Address>(a.data()); }
    template<class T> Address ADR(const _VarArray<T>& a) { return reinterpret_cast<Address>(a.data()); }
    template<class T> constexpr int SIZE() { return int(sizeof(T)); }

    template<class T> void GET(Address a, T& v) { __builtin_memcpy(&v, reinterpret_cast<const void*>(a), sizeof(T)); }
    template<class T> void PUT(Address a, const T& x) { __builtin_memcpy(reinterpret_cast<void*>(a), &x, sizeof(T)); }
    inline bool BIT(Address a, int n)
    {
        std::uint32_t w = 0;
        GET(a, w);
        return (w >> (n & 31)) & 1;
    }
    // n words of 4 bytes
    inline void COPY(Address src, Address dst, int n)
    {
        __builtin_memmove(reinterpret_cast<void*>(dst), reinterpret_cast<const void*>(src), static_cast<decltype(sizeof(0))>(n) * 4);
    }

    // The same bits seen as another type; between integers of different sizes, the value
    // converted.
    template<class T, class X> constexpr T VAL(const X& x)
    {
        if constexpr (sizeof(T) == sizeof(X) && std::is_trivially_copyable_v<T> && std::is_trivially_copyable_v<X>)
            return __builtin_bit_cast(T, x);
        else
            return T(x);
    }
}

#endif

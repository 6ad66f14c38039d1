/*
 * Keeps generated identifiers clear of C++ keywords by adding an underscore to those that match
 * one: while becomes while_, but While stays as it is. escape asks isCppKeyword, which filters by
 * length and first letter before it searches a sorted table.
 */
#include "cppgen/CppNames.h"
#include <algorithm>
#include <iterator>
#include <string_view>

namespace Ob
{

namespace
{
    // Sorted, for the binary search.
    const std::string_view s_keywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
        "case", "catch", "char", "char16_t", "char32_t", "class", "compl", "const", "const_cast",
        "constexpr", "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast",
        "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
        "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
        "reinterpret_cast", "return", "short", "signed", "sizeof", "static", "static_assert",
        "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try",
        "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile",
        "wchar_t", "while", "xor", "xor_eq",
    };
    // Catches an entry added or lost by accident, but not one out of order, which would make the
    // binary search miss keywords.
    static_assert(sizeof(s_keywords) / sizeof(s_keywords[0]) == 84, "the C++11 keywords and alternative tokens");
}

bool isCppKeyword(const QByteArray& name)
{
    // every keyword begins with a small letter; most Oberon names do not. A name with an
    // embedded 0 byte is compared whole and matches none.
    if (name.size() < 2 || name[0] < 'a' || name[0] > 'x')
        return false;
    // The view refers to the bytes of name without copying them, and its explicit length keeps
    // embedded 0 bytes in the comparison.
    return std::binary_search(std::begin(s_keywords), std::end(s_keywords),
                              std::string_view(name.constData(), size_t(name.size())));
}

QByteArray escape(const QByteArray& name)
{
    return isCppKeyword(name) ? name + '_' : name;
}

}

#include "cppgen/CppNames.h"
#include <algorithm>
#include <cstring>

namespace Ob
{

namespace
{
    // Sorted by strcmp, for the binary search.
    const char* const s_keywords[] = {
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
    static_assert(sizeof(s_keywords) / sizeof(s_keywords[0]) == 84, "the C++11 keywords and alternative tokens");

    bool less(const char* a, const char* b)
    {
        return std::strcmp(a, b) < 0;
    }
}

bool isCppKeyword(const QByteArray& name)
{
    // an embedded 0 byte would end the comparison early
    if (name.isEmpty() || std::strlen(name.constData()) != size_t(name.size()))
        return false;
    return std::binary_search(std::begin(s_keywords), std::end(s_keywords), name.constData(), less);
}

QByteArray escape(const QByteArray& name)
{
    return isCppKeyword(name) ? name + '_' : name;
}

}

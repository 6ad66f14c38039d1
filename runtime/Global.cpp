// The parts of the support for translated Oberon that need the C library; compiled once per
// program, beside the translated modules.
#include "Global.h"
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace oberon_rt
{

namespace
{
    int s_argc = 0;
    char** s_argv = nullptr;

    const char* trapMessage(int code)
    {
        switch (code)
        {
        case IndexTrap: return "index out of range";
        case GuardTrap: return "type guard failed";
        case CopyTrap: return "array assignment: source longer than destination";
        case ProcedureTrap: return "call of a NIL procedure";
        case DivisionTrap: return "division by zero";
        case AssertTrap: return "assertion failed";
        case CaseTrap: return "no CASE label for the value";
        case RangeTrap: return "value out of range";
        default: return "trap";
        }
    }
}

void trap(int code, const char* file, int line)
{
    // _Exit does not promise to flush open streams, so the program's output is flushed by hand,
    // ahead of the message.
    std::fflush(stdout);
    if (file)
        std::fprintf(stderr, "trap: %s at %s:%d\n", trapMessage(code), file, line);
    else
        std::fprintf(stderr, "trap: %s\n", trapMessage(code));
    std::fflush(stderr);
    std::_Exit(code);
}

void setArguments(int argc, char** argv)
{
    // Only the pointer is kept, so argv must stay valid as long as argument is called.
    s_argc = argc;
    s_argv = argv;
}

int argumentCount()
{
    return s_argc;
}

const char* argument(int i)
{
    return i >= 0 && i < s_argc ? s_argv[i] : "";
}

}

void PACK(float& x, int n)
{
    x = std::ldexp(x, n);
}

void UNPK(float& x, int& n)
{
    // Without this case zero would leave with n = -1, as frexp gives it exponent 0 and the last
    // step lowers that.
    if (x == 0)
    {
        n = 0;
        return;
    }
    // frexp gives a magnitude in [0.5, 1), so it is doubled and n lowered by one: 12 is 0.75 * 2^4
    // and becomes 1.5 with n = 3.
    x = 2 * std::frexp(x, &n);
    --n;
}

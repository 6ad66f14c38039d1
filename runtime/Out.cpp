// Out over the C library's standard output.
#include "@NS@Out.h"
#include <cstdio>
// Writes each value straight to the C library's standard output; the methods are static and use no
// state of the single instance.
@USING@

Out* Out::_inst()
{
	static Out instance;
	return &instance;
}

void Out::Open()
{
}

void Out::Char(char ch)
{
	std::putchar(static_cast<unsigned char>(ch));
}

void Out::String(_ValArray<char> s)
{
	// An array without 0X ends at its length.
	for (int i = 0; i < s.length() && s.data()[i] != 0; ++i)
		std::putchar(static_cast<unsigned char>(s.data()[i]));
}

void Out::Int(int i, int n)
{
	std::printf("%*d", n, i);
}

void Out::Hex(int i)
{
	std::printf(" %08X", static_cast<unsigned>(i));
}

void Out::Real(float x, int n)
{
	std::printf("%*E", n, static_cast<double>(x));
}

void Out::Ln()
{
	std::putchar('\n');
}

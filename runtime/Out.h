#ifndef __@NS@Out_H__
#define __@NS@Out_H__

// Out, the common output module of Oberon programs, written for the standard output.

#include <@PREFIX@_Global.h>

@BEGIN@
class Out : public _Root
{
public:
	static Out* _inst();

	static void Open();
	static void Char(char ch);
	static void String(_ValArray<char> s);
	// i right-aligned in n places at least
	static void Int(int i, int n);
	// a blank and the eight hexadecimal digits of i
	static void Hex(int i);
	// x in exponential form, right-aligned in n places at least
	static void Real(float x, int n);
	static void Ln();
};
@END@

#endif

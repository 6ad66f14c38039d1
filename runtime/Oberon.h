#ifndef __@NS@Oberon_H__
#define __@NS@Oberon_H__

// The part of the Oberon system's module Oberon that a command run from a PC's command line has:
// the parameters of the command in Par, made of the program's arguments, and the Log, which is
// the standard output. There is no selection.

#include <@PREFIX@_Global.h>
#include <@PREFIX@Texts.h>

@BEGIN@
class Oberon : public _Root
{
public:
	static Oberon* _inst();

	struct ParRec : public _Root
	{
		Texts::Text text{};
		int pos{};
	};

	ParRec Par{};
	Texts::Text Log{};

	// time is -1: nothing is selected
	static void GetSelection(Texts::Text& text, int& beg, int& end, int& time);

private:
	Oberon();
};
@END@

#endif

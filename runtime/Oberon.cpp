// The command's parameters are the program's arguments, separated by blanks.
#include "@NS@Oberon.h"
#include <string>
// The first call of _inst builds the one module object, whose constructor sets the command's
// parameters and the log.
@USING@

Oberon* Oberon::_inst()
{
	static Oberon* instance = new Oberon();
	return instance;
}

Oberon::Oberon()
{
	std::string args;
	for (int i = 1; i < oberon_rt::argumentCount(); ++i)
	{
		// Arguments a and b give "a b", without a blank at either end.
		if (i > 1)
			args += ' ';
		args += oberon_rt::argument(i);
	}
	Par.text = Texts::FromString(args.c_str());
	Par.pos = 0;
	Log = Texts::Console();
}

void Oberon::GetSelection(Texts::Text& text, int& beg, int& end, int& time)
{
	text = nullptr;
	beg = 0;
	end = 0;
	time = -1;
}

#ifndef __@NS@Texts_H__
#define __@NS@Texts_H__

// The part of the Oberon system's Texts that programs ported to a PC use: texts read from files,
// readers, scanners of command parameters, and writers whose buffers are appended to a text; the
// text Oberon.Log is the standard output. Fonts, colours and elements are not there.

#include <@PREFIX@_Global.h>

@BEGIN@
class Texts : public _Root
{
public:
	static Texts* _inst();

	// the classes of what a scanner found
	static const int Inval = 0;
	static const int Name = 1;
	static const int String = 2;
	static const int Int = 3;
	static const int Real = 4;
	static const int LongReal = 5;
	static const int Char = 6;

	struct Content; // the characters, kept by the .cpp

	struct BufDesc : public _Root
	{
		Content* content{};
	};
	typedef BufDesc* Buffer;

	struct TextDesc : public _Root
	{
		int len{};
		Content* content{};
		bool console{}; // appended text goes to the standard output
	};
	typedef TextDesc* Text;

	struct Reader : public _Root
	{
		bool eot{};
		Text text{};
		int pos{};
	};

	// A name may hold the characters of a path ("/", "-", "_" and "~" besides those of Oberon),
	// and is as long as 1023 characters.
	struct Scanner : public Reader
	{
		char nextCh{};
		int line{};
		int class_{};
		int i{};
		float x{};
		char c{};
		int len{};
		_FxArray<char,1024> s{};
	};

	struct Writer : public _Root
	{
		Buffer buf{};
	};

	static void Open(Text T, _ValArray<char> name);
	static void Append(Text T, Buffer B);
	static void OpenReader(Reader& R, Text T, int pos);
	static void Read(Reader& R, char& ch);
	static int Pos(Reader& R);
	static void OpenScanner(Scanner& S, Text T, int pos);
	static void Scan(Scanner& S);
	static void OpenWriter(Writer& W);
	static void Write(Writer& W, char ch);
	static void WriteLn(Writer& W);
	static void WriteString(Writer& W, _ValArray<char> s);
	static void WriteInt(Writer& W, int x, int n);
	static void WriteHex(Writer& W, int x);

	// A text holding s, for the command line; one that writes to the standard output.
	static Text FromString(const char* s);
	static Text Console();
};
@END@

#endif

// Texts over the C library: a text's characters in memory, the console text on standard output.
#include "@NS@Texts.h"
#include <cstdio>
#include <string>
// Keeps the characters of a text or buffer in a string that is made when first needed, so a null
// content means empty. Output gathers in a writer's buffer until Append moves it to a text or, for
// the console text, to the standard output. Input runs through a reader, which steps through the
// text by position; a scanner is a reader that also holds one character ahead, from which the next
// Scan goes on.
@USING@

struct Texts::Content
{
	std::string chars;
};

namespace
{
	// The reference lets the new content stay with the text or buffer that lacked it.
	Texts::Content* contentOf(Texts::Content*& c)
	{
		if (c == nullptr)
			c = new Texts::Content();
		return c;
	}

	bool isNameStart(char ch)
	{
		return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '/' || ch == '.' || ch == '_' || ch == '~';
	}

	bool isNameChar(char ch)
	{
		return isNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-';
	}

	void append(Texts::Writer& W, const std::string& s)
	{
		if (W.buf == nullptr)
			W.buf = new Texts::BufDesc();
		contentOf(W.buf->content)->chars += s;
	}
}

Texts* Texts::_inst()
{
	static Texts instance;
	return &instance;
}

// A file that cannot be read gives an empty text, as in the Oberon system.
void Texts::Open(Text T, _ValArray<char> name)
{
	std::string path;
	for (int i = 0; i < name.length() && name.data()[i] != 0; ++i)
		path += name.data()[i];
	std::string& chars = contentOf(T->content)->chars;
	chars.clear();
	if (std::FILE* f = std::fopen(path.c_str(), "rb"))
	{
		char block[4096];
		for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0; )
			chars.append(block, n);
		std::fclose(f);
	}
	T->len = int(chars.size());
}

void Texts::Append(Text T, Buffer B)
{
	if (T == nullptr || B == nullptr || B->content == nullptr)
		return;
	std::string& chars = B->content->chars;
	if (T->console)
	{
		std::fwrite(chars.data(), 1, chars.size(), stdout);
		std::fflush(stdout);
	}
	else
		contentOf(T->content)->chars += chars;
	// The console text keeps no characters, yet its length still counts what was written.
	T->len += int(chars.size());
	// The buffer is emptied, so the same writer can go on and nothing is appended twice.
	chars.clear();
}

void Texts::OpenReader(Reader& R, Text T, int pos)
{
	R.text = T;
	R.pos = pos < 0 ? 0 : pos;
	R.eot = false;
}

// At the end, eot is set and ch is 0X.
void Texts::Read(Reader& R, char& ch)
{
	const std::string* chars = R.text && R.text->content ? &R.text->content->chars : nullptr;
	if (chars == nullptr || R.pos >= int(chars->size()))
	{
		ch = 0;
		R.eot = true;
		return;
	}
	ch = (*chars)[std::size_t(R.pos)];
	R.pos++;
}

int Texts::Pos(Reader& R)
{
	return R.pos;
}

void Texts::OpenScanner(Scanner& S, Text T, int pos)
{
	OpenReader(S, T, pos);
	S.line = 0;
	// The blank makes the first Scan read the text's first character.
	S.nextCh = ' ';
}

// A name, a string in quotes, an integer or a single character; blanks and line ends between.
void Texts::Scan(Scanner& S)
{
	// nextCh is the character after the last token and already read, so pos lies beyond it: after
	// ab in "ab cd", nextCh is the blank and pos is 3.
	char ch = S.nextCh;
	// The cast keeps characters above 7FX from counting as blanks where char is signed.
	while (!S.eot && static_cast<unsigned char>(ch) <= ' ')
	{
		if (ch == '\r' || ch == '\n')
			S.line++;
		Read(S, ch);
	}
	int i = 0;
	const int room = LEN(S.s) - 1;
	if (S.eot && ch == 0)
	{
		S.class_ = Inval;
	}
	else if (isNameStart(ch))
	{
		do
		{
			// Characters beyond room are read and dropped, which leaves space for the closing 0X.
			if (i < room)
				S.s[i++] = ch;
			Read(S, ch);
		} while (!S.eot && isNameChar(ch));
		S.s[i] = 0;
		S.len = i;
		S.class_ = Name;
	}
	else if (ch == '"')
	{
		Read(S, ch);
		while (!S.eot && ch != '"')
		{
			if (i < room)
				S.s[i++] = ch;
			Read(S, ch);
		}
		S.s[i] = 0;
		S.len = i;
		// Passes the closing quote; if the text ended without one, this read just sets eot again.
		Read(S, ch);
		S.class_ = String;
	}
	else if (ch >= '0' && ch <= '9')
	{
		int value = 0;
		while (!S.eot && ch >= '0' && ch <= '9')
		{
			value = _Add(_Mul(value, 10), ch - '0');
			Read(S, ch);
		}
		S.i = value;
		S.class_ = Int;
	}
	else
	{
		S.c = ch;
		Read(S, ch);
		S.class_ = Char;
	}
	S.nextCh = ch;
}

void Texts::OpenWriter(Writer& W)
{
	W.buf = new BufDesc();
}

void Texts::Write(Writer& W, char ch)
{
	append(W, std::string(1, ch));
}

void Texts::WriteLn(Writer& W)
{
	append(W, "\n");
}

void Texts::WriteString(Writer& W, _ValArray<char> s)
{
	std::string t;
	for (int i = 0; i < s.length() && s.data()[i] != 0; ++i)
		t += s.data()[i];
	append(W, t);
}

// x right-aligned in n places at least
void Texts::WriteInt(Writer& W, int x, int n)
{
	char digits[16];
	std::snprintf(digits, sizeof digits, "%d", x);
	std::string t(digits);
	// 42 with n = 5 gets three blanks in front; a longer number is not cut.
	if (int(t.size()) < n)
		t.insert(0, std::size_t(n) - t.size(), ' ');
	append(W, t);
}

void Texts::WriteHex(Writer& W, int x)
{
	char digits[16];
	std::snprintf(digits, sizeof digits, " %08X", static_cast<unsigned>(x));
	append(W, digits);
}

Texts::Text Texts::FromString(const char* s)
{
	Text T = new TextDesc();
	contentOf(T->content)->chars = s;
	T->len = int(contentOf(T->content)->chars.size());
	return T;
}

Texts::Text Texts::Console()
{
	Text T = new TextDesc();
	T->console = true;
	return T;
}

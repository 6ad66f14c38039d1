// Files in memory, read from and written to the disk whole.
#include "@NS@Files.h"
#include <cstdio>
#include <string>
@USING@

struct Files::Content
{
	std::string name;
	std::string bytes;
};

namespace
{
	// Stops at the first 0X, or at the array's length when it holds none.
	std::string text(const _ValArray<char>& s)
	{
		std::string t;
		for (int i = 0; i < s.length() && s.data()[i] != 0; ++i)
			t += s.data()[i];
		return t;
	}

	// Overwrites inside the content and appends at its end: with 3 bytes, pos 2 replaces the last
	// one and pos 3 adds a fourth.
	bool put(Files::Rider& r, char x)
	{
		if (r.file == nullptr || r.file->content == nullptr)
			return false;
		std::string& bytes = r.file->content->bytes;
		if (r.pos < int(bytes.size()))
			bytes[std::size_t(r.pos)] = x;
		else
			bytes += x;
		r.pos++;
		return true;
	}

	bool get(Files::Rider& r, char& x)
	{
		const std::string* bytes = r.file && r.file->content ? &r.file->content->bytes : nullptr;
		// The read that takes the last byte leaves eof false; the next one sets it, gives x = 0
		// and does not move pos.
		r.eof = bytes == nullptr || r.pos >= int(bytes->size());
		x = r.eof ? 0 : (*bytes)[std::size_t(r.pos++)];
		return !r.eof;
	}
}

Files* Files::_inst()
{
	static Files instance;
	return &instance;
}

Files::File Files::New(_ValArray<char> name)
{
	File f = new FileDesc();
	f->content = new Content();
	f->content->name = text(name);
	return f;
}

// NIL when there is no such file.
Files::File Files::Old(_ValArray<char> name)
{
	std::FILE* in = std::fopen(text(name).c_str(), "rb");
	if (in == nullptr)
		return nullptr;
	// The content keeps the name, so a later Close writes back to the same path.
	File f = New(name);
	char block[4096];
	for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0; )
		f->content->bytes.append(block, n);
	std::fclose(in);
	return f;
}

void Files::Register(File f)
{
	Close(f);
}

void Files::Close(File f)
{
	if (f == nullptr || f->content == nullptr || f->content->name.empty())
		return;
	// Mode wb empties the file first, so the content replaces what was on the disk. The content
	// stays in memory, and another Close writes it again.
	if (std::FILE* out = std::fopen(f->content->name.c_str(), "wb"))
	{
		std::fwrite(f->content->bytes.data(), 1, f->content->bytes.size(), out);
		std::fclose(out);
	}
}

int Files::Length(File f)
{
	return f && f->content ? int(f->content->bytes.size()) : 0;
}

void Files::Set(Rider& r, File f, int pos)
{
	r.file = f;
	// put and get check pos only against the upper end before they index, so a negative one must
	// not get in here.
	r.pos = pos < 0 ? 0 : pos;
	r.eof = false;
	r.res = 0;
}

int Files::Pos(Rider& r)
{
	return r.pos;
}

void Files::Read(Rider& r, char& x)
{
	get(r, x);
}

void Files::ReadByte(Rider& r, uint8_t& x)
{
	char c;
	get(r, c);
	x = static_cast<uint8_t>(c);
}

void Files::Write(Rider& r, char x)
{
	put(r, x);
}

void Files::WriteByte(Rider& r, uint8_t x)
{
	put(r, static_cast<char>(x));
}

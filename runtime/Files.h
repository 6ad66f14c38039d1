#ifndef __@NS@Files_H__
#define __@NS@Files_H__

// The part of the Oberon system's Files that programs ported to a PC use: a file made with New is
// written to the disk when it is registered; Old reads one that is there.

#include <@PREFIX@_Global.h>

@BEGIN@
class Files : public _Root
{
public:
	static Files* _inst();

	struct Content; // the bytes, kept by the .cpp

	struct FileDesc : public _Root
	{
		Content* content{};
	};
	typedef FileDesc* File;

	struct Rider : public _Root
	{
		bool eof{};
		int res{};
		File file{};
		int pos{};
	};

	static File New(_ValArray<char> name);
	static File Old(_ValArray<char> name);
	static void Register(File f);
	static void Close(File f);
	static int Length(File f);
	static void Set(Rider& r, File f, int pos);
	static int Pos(Rider& r);
	static void Read(Rider& r, char& x);
	static void ReadByte(Rider& r, uint8_t& x);
	static void Write(Rider& r, char x);
	static void WriteByte(Rider& r, uint8_t x);
};
@END@

#endif

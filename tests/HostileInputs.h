#ifndef OB_HOSTILEINPUTS_H
#define OB_HOSTILEINPUTS_H

#include <QList>
#include <QString>
#include <QStringList>

// Inputs made to break a source browser: huge, deep, cyclic, empty, or not files at all. The
// test table runs each at one size and asserts the result; the benchmark runs the scalable ones
// at two sizes and prints how time and memory grow.
namespace Hostile
{
    struct Input
    {
        QString name;
        int size;       // the size the tests use: bytes, levels, modules or declarations
        bool scalable;  // whether size changes the input at all
        // Writes the input of size n below dir and returns the PATH to load: a directory
        // whose one source, if it has one, is M.Mod.
        QString (*make)(const QString& dir, int n);
    };

    const QList<Input>& inputs();
    const Input* find(const QString& name);
}

#endif

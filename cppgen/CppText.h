#ifndef OB_CPPTEXT_H
#define OB_CPPTEXT_H

#include <QByteArray>
#include <QString>

namespace Ob
{
    // The text of a generated file, or of a piece of it that is wrapped before it is written:
    // bytes appended in place, QStrings as UTF-8.
    class CppText
    {
    public:
        CppText& operator<<(const char* s) { d_bytes += s; return *this; }
        CppText& operator<<(const QByteArray& s) { d_bytes += s; return *this; }
        CppText& operator<<(const QString& s) { d_bytes += s.toUtf8(); return *this; }
        CppText& operator<<(char c) { d_bytes += c; return *this; }
        CppText& operator<<(int n) { d_bytes += QByteArray::number(n); return *this; }
        CppText& operator<<(quint32 n) { d_bytes += QByteArray::number(n); return *this; }
        const QByteArray& bytes() const { return d_bytes; }
        bool isEmpty() const { return d_bytes.isEmpty(); }

    private:
        QByteArray d_bytes;
    };
}

#endif

#ifndef OB_CPPTEXT_H
#define OB_CPPTEXT_H

#include <QByteArray>
#include <QString>
#include <charconv>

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
        CppText& operator<<(int n) { return number(n); }
        CppText& operator<<(quint32 n) { return number(n); }
        const QByteArray& bytes() const { return d_bytes; }
        bool isEmpty() const { return d_bytes.isEmpty(); }
        void reserve(int size) { d_bytes.reserve(size); }

    private:
        // in decimal, as QByteArray::number writes it, without a string of its own
        template <class N> CppText& number(N n)
        {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof(digits), n).ptr;
            d_bytes.append(digits, int(end - digits));
            return *this;
        }

        QByteArray d_bytes;
    };
}

#endif

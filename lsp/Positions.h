#ifndef OB_LSP_POSITIONS_H
#define OB_LSP_POSITIONS_H

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Ob
{
namespace Lsp
{
    // file:// URIs, percent-encoded, to local paths and back; the path is empty for any other URI.
    QString pathOfUri(const QString& uri);
    QString uriOfPath(const QString& path);

    // A position as the protocol counts: line and character from 0, characters in UTF-16 code units.
    struct Position
    {
        int line = 0;
        int character = 0;
    };

    // The bytes of one source as the model reads them, and how an editor shows them, so that the
    // model's byte columns (from 1) and the editor's characters convert both ways.
    class SourceText
    {
    public:
        SourceText() = default;
        // As read from the disk: shown as UTF-8 where the bytes are valid UTF-8, else as Latin-1.
        static SourceText fromDisk(const QByteArray& bytes);
        // As the editor holds it: one byte per UTF-16 code unit, so that columns are characters.
        static SourceText fromEditor(const QString& text);
        // An editor's text with the range from..to replaced; positions past the end are clamped.
        SourceText edited(const Position& from, const Position& to, const QString& text) const;

        const QByteArray& bytes() const { return d_bytes; }
        int lineCount() const { return d_lineStarts.size(); }
        // Line from 1, without its line break; empty past the end.
        QByteArray line(int line) const;
        QString shownLine(int line) const;

        // Line from 1 and byte column from 1; positions past the end of a line stay on it.
        Position toEditor(int line, int column) const;
        // False when the position lies outside the text.
        bool toModel(const Position& pos, int& line, int& column) const;

    private:
        void splitLines();
        int offset(const Position& pos) const;
        int characters(const QByteArray& bytes) const;

        QByteArray d_bytes;
        QVector<int> d_lineStarts;
        bool d_utf8 = false;
    };
}
}

#endif

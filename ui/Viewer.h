#ifndef OB_VIEWER_H
#define OB_VIEWER_H

#include <QPlainTextEdit>
#include "ui/Tarnwick.h"

namespace Ob
{
    class Highlighter;

    // The read-only source view in the centre of the window: one file at a time, as the
    // scanner reads it, so that block n is source line n and one character is one byte.
    class Tarnwick::Viewer : public QPlainTextEdit
    {
        Q_OBJECT
    public:
        explicit Viewer(Tarnwick* window);

        // False, with a warning and nothing changed, when the file cannot be read.
        bool loadFile(const QString& path);
        // Nothing shown, nothing marked: the state right after a load.
        void clearFile();
        const QString& getPath() const { return path; }

    private:
        QString path;
        Tarnwick* mainWindow;
        Highlighter* highlighter;
    };
}

#endif

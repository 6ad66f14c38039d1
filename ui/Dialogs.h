#ifndef OB_DIALOGS_H
#define OB_DIALOGS_H

#include <QString>

class QWidget;

namespace Ob
{
    // Every question the window asks goes through here, so that tests can answer in its place.
    class Dialogs
    {
    public:
        virtual ~Dialogs();

        // An existing directory; empty when cancelled.
        virtual QString directory(QWidget* parent, const QString& caption, const QString& start);

        // The framework's dialogs, asked modally.
        static Dialogs* standard();
    };
}

#endif

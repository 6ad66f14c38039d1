#ifndef OB_DIALOGS_H
#define OB_DIALOGS_H

#include <QString>

class QWidget;

namespace Ob
{
    struct TranslateSettings;

    // Every question the window asks goes through here, so that tests can answer in its place.
    // An answer comes in with what the dialog shows first; each returns false, leaving it
    // alone, when the person cancels.
    class Dialogs
    {
    public:
        virtual ~Dialogs();

        // An existing directory; empty when cancelled.
        virtual QString directory(QWidget* parent, const QString& caption, const QString& start);
        virtual bool integer(QWidget* parent, const QString& caption, const QString& label, int minimum,
                             int maximum, int& answer);
        virtual bool text(QWidget* parent, const QString& caption, const QString& label, QString& answer);
        // The fields of the Translate dialog, shown with the given settings.
        virtual bool translation(QWidget* parent, TranslateSettings& settings);

        // The framework's dialogs, asked modally.
        static Dialogs* standard();
    };
}

#endif

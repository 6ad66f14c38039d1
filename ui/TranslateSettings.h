#ifndef OB_TRANSLATESETTINGS_H
#define OB_TRANSLATESETTINGS_H

#include <QCoreApplication>
#include <QString>

namespace Ob
{
    // What the Translate command asks for, kept in the settings from one use to the next.
    struct TranslateSettings
    {
        Q_DECLARE_TR_FUNCTIONS(Ob::TranslateSettings)
    public:
        QString packageName; // the subdirectory of generateTo and the include prefix
        QString nameSpace;   // the C++ namespace and the prefix of the file names
        QString generateTo;  // the output directory
        bool supportFiles = true; // also the support header and the platform modules

        // The stored values, or the defaults: "Tamsic", "Tm", the current directory and on.
        static TranslateSettings stored();
        void store() const;
        // The fields as typed, made usable: the names without white space, the directory
        // absolute (a relative one would mean another place after Open changed directory).
        void tidy();
    };

    // "a b " becomes "ab".
    QString withoutBlanks(const QString& text);
}

#endif

#ifndef OB_SUPPORTFILES_H
#define OB_SUPPORTFILES_H

#include <QByteArray>
#include <QString>

namespace Ob
{
    class CodeModel;

    // The files of a translation that the generator does not write: the support header that
    // every generated file includes, with its companion, the C++ of the platform modules that
    // the sources import but do not hold, and a main program. With them the output compiles
    // as it stands. Each file that cannot be written is an error line of the log.
    struct SupportFiles
    {
        QString outDir;
        QString nameSpace;
        QString package;
        int written = 0;
        int failed = 0;

        SupportFiles(const QString& out, const QString& ns, const QString& pkg);

        void writeRuntime(const CodeModel& model);
        // main.cpp in outDir, starting the module; false when the model holds no such module.
        bool writeMain(const CodeModel& model, const QString& module);
    private:
        void writeResource(const QString& name, const QString& path);
        void writeFile(const QString& path, const QByteArray& bytes);
        QByteArray instantiate(QByteArray text) const;
    };
}

#endif

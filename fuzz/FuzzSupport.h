#ifndef OB_FUZZSUPPORT_H
#define OB_FUZZSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <cstdlib>

// What the fuzz targets share. Each target is one LLVMFuzzerTestOneInput; libFuzzer drives it
// in the fuzz build, replay.cpp over the saved inputs in the normal build.
namespace Fuzz
{
    // Progress lines and diagnostics cost more than the work they report.
    void silenceMessages();

    // A QGuiApplication on the minimal platform, for what needs fonts and text layout.
    void makeGuiApplication();

    // The input as a few source files: split at lines of five '=' (at most four files).
    QList<QByteArray> splitFiles(const QByteArray& input);

    // A broken promise of the code under test: abort, so that the fuzzer keeps the input.
    inline void check(bool holds, const char* what)
    {
        if (!holds)
        {
            qCritical("fuzz check failed: %s", what);
            std::abort();
        }
    }

    inline QByteArray bytes(const unsigned char* data, size_t size)
    {
        return QByteArray(reinterpret_cast<const char*>(data), int(size));
    }
}

#endif

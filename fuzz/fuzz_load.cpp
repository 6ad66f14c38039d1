// Arbitrary bytes as one source file: scanned, parsed and, when they parse, analysed and
// looked up everywhere. Nothing may crash, hang or leak.

#include "model/CodeModel.h"
#include "ui/SourceLoad.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace
{
    void quiet(QtMsgType, const QMessageLogContext&, const QString&)
    {
    }
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    static QTemporaryDir dir;
    static const QtMessageHandler previous = qInstallMessageHandler(quiet);
    Q_UNUSED(previous);
    const QString path = dir.filePath("F.Mod");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return 0;
    f.write(reinterpret_cast<const char*>(data), qint64(size));
    f.close();
    Ob::CodeModel model;
    Ob::SourceLoad().run(model, { path, path });
    for (int line = 1; line < 8; line++)
        for (int col = 1; col < 40; col += 3)
            model.findSymbolBySourcePos(path, line, col);
    return 0;
}

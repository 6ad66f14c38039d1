/*
 * Loads sources in a fixed order, options, beforeParse, then the parse, and works out the
 * directory that files share.
 */
#include "ui/SourceLoad.h"
#include "model/CodeModel.h"
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace Ob
{

bool SourceLoad::run(CodeModel& model, const QStringList& files) const
{
    model.setSynthesize(synthesize);
    model.setTrackIds(trackIds);
    if (beforeParse)
        beforeParse();
    return model.parseFiles(files);
}

void enableProgressMessages()
{
    QLoggingCategory::setFilterRules("default.debug=true");
}

QString commonDirectory(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    QString common = QFileInfo(files.first()).absolutePath();
    for (const QString& f : files)
    {
        const QString dir = QFileInfo(f).absolutePath();
        // The added slash keeps /a/b from passing as a parent of /a/bc; for those two, common
        // climbs to /a.
        while (dir != common && !dir.startsWith(common.endsWith('/') ? common : common + '/'))
            common = QFileInfo(common).absolutePath();
    }
    return common;
}

}

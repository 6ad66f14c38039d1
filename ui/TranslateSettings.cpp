/*
 * Loads, stores and normalizes the choices of the Translate command.
 */
#include "ui/TranslateSettings.h"
#include <QDir>
#include <QSettings>

namespace Ob
{

TranslateSettings TranslateSettings::stored()
{
    QSettings s;
    TranslateSettings res;
    res.packageName = s.value("PackageName", tr("Tamsic")).toString();
    res.nameSpace = s.value("Namespace", tr("Tm")).toString();
    res.generateTo = s.value("GenerateTo", QDir::currentPath()).toString();
    res.supportFiles = s.value("WriteSupportFiles", true).toBool();
    return res;
}

void TranslateSettings::store() const
{
    QSettings s;
    s.setValue("PackageName", packageName);
    s.setValue("Namespace", nameSpace);
    s.setValue("GenerateTo", generateTo);
    s.setValue("WriteSupportFiles", supportFiles);
}

void TranslateSettings::tidy()
{
    packageName = withoutBlanks(packageName);
    nameSpace = withoutBlanks(nameSpace);
    QString dir = generateTo.trimmed();
    // "~/out" becomes the home directory followed by "/out". Something like "~other/out" is not
    // expanded and counts as a relative path.
    if (dir == "~" || dir.startsWith("~/"))
        dir = QDir::homePath() + dir.mid(1);
    generateTo = QDir::cleanPath(QDir::current().absoluteFilePath(dir));
}

QString withoutBlanks(const QString& text)
{
    // simplified turns tabs and line breaks into blanks first, so removing blanks catches them
    // all.
    return text.simplified().remove(' ');
}

}

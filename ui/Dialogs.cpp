#include "ui/Dialogs.h"
#include <QFileDialog>

namespace Ob
{

Dialogs::~Dialogs() = default;

QString Dialogs::directory(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

Dialogs* Dialogs::standard()
{
    static Dialogs dialogs;
    return &dialogs;
}

}

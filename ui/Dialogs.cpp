/*
 * Asks through modal Qt dialogs, passing the caller's value in as the starting one and copying the
 * result back only after acceptance.
 */
#include "ui/Dialogs.h"
#include "ui/TranslateDialog.h"
#include <QFileDialog>
#include <QInputDialog>

namespace Ob
{

Dialogs::~Dialogs() = default;

QString Dialogs::directory(QWidget* parent, const QString& caption, const QString& start)
{
    return QFileDialog::getExistingDirectory(parent, caption, start, QFileDialog::ShowDirsOnly);
}

bool Dialogs::integer(QWidget* parent, const QString& caption, const QString& label, int minimum, int maximum,
                      int& answer)
{
    bool ok = false;
    // On cancel getInt returns the starting value, so only ok tells a cancelled dialog from an
    // unchanged number that was accepted.
    const int n = QInputDialog::getInt(parent, caption, label, answer, minimum, maximum, 1, &ok);
    if (ok)
        answer = n;
    return ok;
}

bool Dialogs::text(QWidget* parent, const QString& caption, const QString& label, QString& answer)
{
    bool ok = false;
    // A cancelled getText gives an empty string, just like an emptied field that was accepted, so
    // ok decides.
    const QString s = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, answer, &ok);
    if (ok)
        answer = s;
    return ok;
}

bool Dialogs::translation(QWidget* parent, TranslateSettings& settings)
{
    TranslateDialog dialog(parent);
    dialog.setSettings(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

Dialogs* Dialogs::standard()
{
    static Dialogs dialogs;
    return &dialogs;
}

}

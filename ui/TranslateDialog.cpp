/*
 * Asks for the settings of a translation and lets OK through only when they can be used. The
 * caller fills the fields with setSettings, runs the dialog and reads them back with settings,
 * which returns the raw text. The check in accept works on a tidied copy, so the caller has to
 * tidy the result itself.
 */
#include "ui/TranslateDialog.h"
#include "cppgen/CppGen.h"
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Ob
{

TranslateDialog::TranslateDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Translate to C++"));
    QVBoxLayout* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(tr("Convert all loaded Oberon files to C++. No garbage collector code is generated.\n"
                                    "Check for errors or warnings in the log. For stubs only headers are generated.\n"
                                    "\n"
                                    "WARNING: existing C++ files are overwritten without warning!"), this));
    QFormLayout* form = new QFormLayout();
    packageName = new QLineEdit(this);
    nameSpace = new QLineEdit(this);
    generateTo = new QLineEdit(this);
    packageName->setObjectName("packageName");
    nameSpace->setObjectName("nameSpace");
    generateTo->setObjectName("generateTo");
    form->addRow(tr("Package name:"), packageName);
    form->addRow(tr("Namespace:"), nameSpace);
    form->addRow(tr("Generate to:"), generateTo);
    supportFiles = new QCheckBox(tr("Also write the support header and the platform modules, so that the output compiles"), this);
    supportFiles->setObjectName("supportFiles");
    form->addRow(supportFiles);
    column->addLayout(form);
    problem = new QLabel(this);
    problem->setObjectName("problem");
    problem->setStyleSheet("color: #c00000");
    // Takes no room in the dialog until accept has something to report.
    problem->hide();
    column->addWidget(problem);
    QDialogButtonBox* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so although the base class is named here, OK runs the check below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void TranslateDialog::setSettings(const TranslateSettings& s)
{
    packageName->setText(s.packageName);
    nameSpace->setText(s.nameSpace);
    generateTo->setText(s.generateTo);
    supportFiles->setChecked(s.supportFiles);
}

TranslateSettings TranslateDialog::settings() const
{
    TranslateSettings s;
    s.packageName = packageName->text();
    s.nameSpace = nameSpace->text();
    s.generateTo = generateTo->text();
    s.supportFiles = supportFiles->isChecked();
    return s;
}

void TranslateDialog::accept()
{
    TranslateSettings s = settings();
    // Checks what will really be used without touching the fields: "my pack" is judged as "mypack"
    // but stays on screen as typed.
    s.tidy();
    const QString why = CppGen::settingsProblem(s.nameSpace, s.packageName);
    // Only a null string means that there is no problem; any other text keeps the dialog open.
    if (why.isNull())
    {
        QDialog::accept();
        return;
    }
    problem->setText(why);
    problem->show();
}

}

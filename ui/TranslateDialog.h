#ifndef OB_TRANSLATEDIALOG_H
#define OB_TRANSLATEDIALOG_H

#include <QDialog>
#include "ui/TranslateSettings.h"

class QLabel;
class QCheckBox;
class QLineEdit;

namespace Ob
{
    // Asks for the package name, the namespace and the output directory of a translation.
    class TranslateDialog : public QDialog
    {
        Q_OBJECT
    public:
        explicit TranslateDialog(QWidget* parent);

        void setSettings(const TranslateSettings& settings);
        // The fields as typed.
        TranslateSettings settings() const;

        // Settings that would write outside the output directory, or what cannot compile, are
        // refused here: the dialog stays open and says why.
        void accept() override;

    private:
        QLabel* problem;
        QLineEdit* packageName;
        QLineEdit* nameSpace;
        QLineEdit* generateTo;
        QCheckBox* supportFiles;
    };
}

#endif

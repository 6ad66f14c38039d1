/*
 * Sets the application's identity, which --version prints, before run gets the arguments without
 * the program name.
 */
#include "cli/Cli.h"
#include "ui/Identity.h"
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Ob::setApplicationIdentity();
    return Ob::Cli::run(app.arguments().mid(1));
}

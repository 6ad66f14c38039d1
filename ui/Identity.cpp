/*
 * Sets the names that a default-constructed QSettings uses, so it must run before the first one is
 * created.
 */
#include "ui/Identity.h"
#include <QCoreApplication>

void Ob::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName("Tarnwick Developers");
    QCoreApplication::setOrganizationDomain("tarnwick.dev");
    QCoreApplication::setApplicationName("Tarnwick");
    QCoreApplication::setApplicationVersion(TARNWICK_VERSION);
}

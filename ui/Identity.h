#ifndef OB_IDENTITY_H
#define OB_IDENTITY_H

namespace Ob
{
    // Application name and version, organization name and domain: they select the settings
    // store and appear in the window title, the welcome text and every generated file.
    void setApplicationIdentity();
}

#endif

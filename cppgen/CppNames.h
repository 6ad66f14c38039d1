#ifndef OB_CPPNAMES_H
#define OB_CPPNAMES_H

#include <QByteArray>

namespace Ob
{
    // True for the keywords of C++11 and the alternative operator spellings, exactly.
    bool isCppKeyword(const QByteArray& name);

    // Every Oberon identifier written as a C++ name passes through here, declarations and uses
    // alike. Oberon identifiers hold no underscore, so an escaped name meets no other.
    QByteArray escape(const QByteArray& name);
}

#endif

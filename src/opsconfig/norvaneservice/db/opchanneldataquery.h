#pragma once

#include "opsconfig/norvaneservice/opdata.h"

#include <QList>
#include <QStringList>

namespace norvaneservice {
class DBAccess;
}

// Reads the stored rows of channel codes for the signed-in user and the
// current language, leaving out dirty rows and, unless told otherwise,
// expired ones.
class OpChannelDataQuery
{
public:
    // Appends one item per row found; false (and nothing appended) when the
    // read failed.
    bool Run(norvaneservice::DBAccess* connection, const QStringList& codes, QList<OpChannelData>* rows,
             bool ignoreExpiry);
};

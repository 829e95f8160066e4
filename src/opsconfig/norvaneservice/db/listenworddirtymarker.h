#pragma once

#include <QString>

namespace norvaneservice {
class DBAccess;
}

// Marks dirty the rows of one user whose listen words contain `word` (as a
// whole word of the comma-joined list). The sku and the privilege updaters
// differ only in the word, and log in their own function's name.
class ListenWordDirtyMarker
{
public:
    static bool run(norvaneservice::DBAccess* connection, const QString& word, const QString& userId,
                    const char* function);
};

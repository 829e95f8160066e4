#include "oppanel/joinreportlist.h"

namespace {

const char kNull[] = "null";

} // namespace

QString joinReportList(const QStringList& list)
{
    QStringList entries;
    for (const QString& entry : list) {
        if (!entry.isEmpty())
            entries.append(entry.trimmed()); // an entry of blanks stays, as an empty entry
    }
    if (entries.isEmpty())
        return QLatin1String(kNull);
    return entries.join(QLatin1Char(','));
}

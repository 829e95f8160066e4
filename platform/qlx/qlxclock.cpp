#include "qlx/qlxclock.h"

#include "testing/clocktesting.h"

namespace qlx {

QDateTime currentDateTime()
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

qint64 currentMSecsSinceEpoch()
{
    // Kept in milliseconds since the epoch: turning the system clock into local
    // time looks at the zone file on every call when TZ is not set.
    return platform::testing::clockMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

qint64 currentSecsSinceEpoch()
{
    // Whole seconds, rounded down also before the epoch.
    const qint64 ms = currentMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

} // namespace qlx

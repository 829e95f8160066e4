/*
 * Answers the days since installation from a test value or, failing that, from the age of the home
 * folder.
 */
#include "qlx/product.h"

#include "qlx/dirs.h"
#include "qlx/qlxclock.h"
#include "testing/producttesting.h"

#include <QFileInfo>

#include <algorithm>

namespace qlx {
namespace product {

int getInstalledDays()
{
    const int set = platform::testing::installedDays();
    if (set >= 0)
        return set;
    const QFileInfo home(dirs::officeHome());
    if (!home.exists())
        return 0;
    // Some file systems record no creation time, so the last change stands in.
    QDateTime installed = home.birthTime();
    if (!installed.isValid())
        installed = home.lastModified();
    if (!installed.isValid())
        return 0;
    // daysTo counts midnights passed, not 24-hour spans; a future installation date gives 0.
    return int(std::max<qint64>(0, installed.daysTo(currentDateTime())));
}

} // namespace product
} // namespace qlx

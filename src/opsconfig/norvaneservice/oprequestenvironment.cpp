#include "opsconfig/norvaneservice/oprequestenvironment.h"

#include "qlx/i18n.h"
#include "qlx/kcommonsettings.h"
#include "qlx/product.h"
#include "qlx/qlxclock.h"
#include "qlx/trnc.h"
#include "vmolite/logging/kdcinfocdetail.h"

#include <QCoreApplication>

namespace norvaneservice {

namespace {

const char kEditionGroup[] = "CommercialCategory";
const char kEditionKey[] = "isQzVersion";
// When each suite component was last used, milliseconds since the epoch.
const char* const kLastActivityKeys[] = {"lastzqact", "lastpdfact", "lastqpdact", "lastorviaact",
                                         "lastorviaofficeact"};

} // namespace

OpRequestEnvironment OpRequestEnvironment::current()
{
    OpRequestEnvironment environment;
    environment.language = qlx::i18n::language(2, true);
    environment.version = KDcInfoCDetail::getVersion();
    environment.hdid = KDcInfoCDetail::getHdid();
    environment.channelMark = KDcInfoCDetail::getMC();
    environment.appName = QCoreApplication::applicationName();
    environment.commercialEdition =
        qlx::trnc::boolValue(QString::fromLatin1(kEditionGroup), QString::fromLatin1(kEditionKey));
    // One reading of the clock serves both the time zone offset and the day count, so the two
    // cannot disagree.
    environment.now = qlx::currentDateTime();
    if (!environment.commercialEdition)
        return environment;
    environment.deviceUuid = KDcInfoCDetail::getUuid();
    // Seconds to milliseconds: two hours east of UTC is 7200 * 1000 = 7200000.
    environment.tzoneOffsetMs = qint64(environment.now.toLocalTime().offsetFromUtc()) * 1000;
    environment.installedDays = qlx::product::getInstalledDays();
    const qlx::KCommonSettings settings(qlx::KCommonSettings::UserScope);
    for (const char* key : kLastActivityKeys)
        environment.lastActivityMs << settings.uint64Value(QString::fromLatin1(key), 0);
    return environment;
}

} // namespace norvaneservice

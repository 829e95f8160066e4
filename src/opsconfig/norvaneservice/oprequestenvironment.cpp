#include "opsconfig/norvaneservice/oprequestenvironment.h"

#include "qlx/i18n.h"
#include "qlx/qlxclock.h"
#include "qlx/trnc.h"
#include "vmolite/kdcinfocdetail.h"

#include <QCoreApplication>

namespace norvaneservice {

namespace {

const char kEditionGroup[] = "CommercialCategory";
const char kEditionKey[] = "isQzVersion";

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
    environment.now = qlx::currentDateTime();
    environment.tzoneOffsetMs = qint64(environment.now.toLocalTime().offsetFromUtc()) * 1000;
    return environment;
}

} // namespace norvaneservice

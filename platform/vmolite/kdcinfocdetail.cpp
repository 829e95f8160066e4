#include "vmolite/kdcinfocdetail.h"

#include "testing/deviceinfotesting.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace {

const char kSuiteVersion[] = "12.1.0.1000";
const char kChannelMark[] = "00001.00000001";

QString machineHdid()
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(machine, QCryptographicHash::Md5).toHex());
}

} // namespace

QString KDcInfoCDetail::getVersion()
{
    const QString set = platform::testing::deviceInfo().version;
    // Tests for null, not empty, so a setting that is empty but not null is returned as it is.
    return set.isNull() ? QString::fromLatin1(kSuiteVersion) : set;
}

QString KDcInfoCDetail::getMC()
{
    const QString set = platform::testing::deviceInfo().channelMark;
    return set.isNull() ? QString::fromLatin1(kChannelMark) : set;
}

QString KDcInfoCDetail::getHdid()
{
    const QString set = platform::testing::deviceInfo().hdid;
    if (!set.isNull())
        return set;
    // Computed once, on the first call without a setting. The setting is checked on each call, so
    // one made later still wins.
    static const QString hdid = machineHdid();
    return hdid;
}

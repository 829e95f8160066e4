#include "vmolite/logging/kdcinfocdetail.h"

#include "testing/deviceinfotesting.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QUuid>

namespace {

const char kSuiteVersion[] = "12.1.0.1000";
const char kChannelMark[] = "00001.00000001";

// Names the device ids derived from the machine's own id.
const QUuid kDeviceNamespace(0x5b6f2c1e, 0x8d4a, 0x4f37, 0x9a, 0x21, 0x3c, 0x7e, 0x0b, 0x54, 0xd2, 0x19);

QByteArray machineId()
{
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName().toUtf8();
    return machine;
}

QString machineHdid()
{
    return QString::fromLatin1(QCryptographicHash::hash(machineId(), QCryptographicHash::Md5).toHex());
}

QString machineUuid()
{
    return QUuid::createUuidV5(kDeviceNamespace, machineId()).toString(QUuid::WithoutBraces);
}

} // namespace

QString KDcInfoCDetail::getVersion()
{
    const QString set = platform::testing::deviceInfo().version;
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
    static const QString hdid = machineHdid();
    return hdid;
}

QString KDcInfoCDetail::getUuid()
{
    const QString set = platform::testing::deviceUuid();
    if (!set.isNull())
        return set;
    static const QString uuid = machineUuid();
    return uuid;
}

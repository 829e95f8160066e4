#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace norvaneservice {

// What a request to the service says about this installation and its user.
struct OpRequestEnvironment
{
    QString language; // the interface language, format 2 with region
    QString version;  // the suite's version
    QString hdid;
    QString channelMark; // the installation package's channel id
    QString appName;     // the host application's name
    // The commercial edition also sends the device, the time zone and activity.
    bool commercialEdition = false;
    QString deviceUuid;
    qint64 tzoneOffsetMs = 0;
    int installedDays = 0;
    // Last use of each suite component, milliseconds since the epoch; 0 when unknown.
    QList<quint64> lastActivityMs;
    QDateTime now;

    // The values of this process and its user now.
    static OpRequestEnvironment current();
};

} // namespace norvaneservice

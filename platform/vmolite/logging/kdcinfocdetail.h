#pragma once

#include <QString>

// The installation's identifiers as the host's data-collection service knows
// them: the suite's version, the channel mark of the installation package and
// the device ids. Fixed for a machine; tests set them through
// platform/testing/deviceinfotesting.h.
class KDcInfoCDetail
{
public:
    static QString getVersion();
    static QString getMC();
    static QString getHdid();
    // The device's id in UUID form, without braces.
    static QString getUuid();
};

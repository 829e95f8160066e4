#pragma once

#include <QString>

// The installation's identifiers as the host's data-collection service knows
// them: the suite's version, the channel mark of the installation package and
// the device id. Fixed for a machine; tests set them through
// platform/testing/deviceinfotesting.h.
class KDcInfoCDetail
{
public:
    static QString getVersion();
    static QString getMC();
    static QString getHdid();
};

#pragma once

#include "opsconfig/norvaneservice/responseresult.h"

#include <QObject>

namespace norvaneservice {
class DBAccess;
}

// Writes the items of an answer (all but those whose content lies at a CDN
// address) into the operations table, replacing the row of the same channel,
// language and user.
class OpDataUpdater : public QObject
{
    Q_OBJECT

public:
    OpDataUpdater();
    ~OpDataUpdater() override;

    bool Run(norvaneservice::DBAccess* connection, const norvaneservice::ResponseResult& result);
};

#pragma once

#include "opsconfig/norvaneservice/expirepayload.h"

#include <QList>
#include <QObject>

namespace norvaneservice {
class DBAccess;
}

// Marks the rows of tainted channels dirty, each taint at most once: a row
// takes a taint's version only while its own is lower.
class OpDataTantUpdater : public QObject
{
    Q_OBJECT

public:
    OpDataTantUpdater();
    ~OpDataTantUpdater() override;

    bool Run(norvaneservice::DBAccess* connection, const QList<norvaneservice::ExpirePayload>& taints);
};

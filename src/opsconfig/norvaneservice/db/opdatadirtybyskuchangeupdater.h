#pragma once

#include "rimdol/privilegechangeinfo.h"

#include <QList>
#include <QObject>
#include <QString>

namespace norvaneservice {
class DBAccess;
}

// After a sku change, marks dirty the rows of `userId` that listen to "sku".
class OpDataDirtyBySkuChangeUpdater : public QObject
{
    Q_OBJECT

public:
    OpDataDirtyBySkuChangeUpdater();
    ~OpDataDirtyBySkuChangeUpdater() override;

    // The changes only say that something changed; their contents are not used.
    bool Run(norvaneservice::DBAccess* connection, const QList<rimdol::PrivilegeChangeInfo>& changes,
             const QString& userId);
};

#pragma once

#include "rimdol/privilegechangeinfo.h"

#include <QList>
#include <QObject>
#include <QString>

namespace norvaneservice {
class DBAccess;
}

// After a privilege change, marks dirty the rows of `userId` that listen to "privilege".
class OpDataDirtyByPrivilegeChangeUpdater : public QObject
{
    Q_OBJECT

public:
    OpDataDirtyByPrivilegeChangeUpdater();
    ~OpDataDirtyByPrivilegeChangeUpdater() override;

    // The changes only say that something changed; their contents are not used.
    bool Run(norvaneservice::DBAccess* connection, const QList<rimdol::PrivilegeChangeInfo>& changes,
             const QString& userId);
};

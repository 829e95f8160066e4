#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

namespace rimdol {

// One privilege (membership right) that changed for the signed-in user.
struct PrivilegeChangeInfo
{
    QString privilegeId;
    qint64 expireTime = 0;
};

} // namespace rimdol

Q_DECLARE_METATYPE(rimdol::PrivilegeChangeInfo)
Q_DECLARE_METATYPE(QList<rimdol::PrivilegeChangeInfo>)

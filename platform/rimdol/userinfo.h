#pragma once

#include <QMetaType>
#include <QString>

namespace rimdol {

// The signed-in user's record as the account service gives it.
struct UserInfo
{
    QString userId;
    QString nickName;
    QString avatarFile; // file name of the cached avatar picture
    bool isCompanyAccount = false;
};

} // namespace rimdol

Q_DECLARE_METATYPE(rimdol::UserInfo)

/*
 * Read-only view of one account, which its holder cannot delete through this interface.
 */
#pragma once

#include "rimdol/userinfo.h"

namespace rimdol {

class IAccount
{
public:
    virtual UserInfo userInfo() const = 0;
    virtual bool isLogined() const = 0;
    virtual QString userId() const = 0;

protected:
    ~IAccount() = default;
};

} // namespace rimdol

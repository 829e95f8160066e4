/*
 * Hands out the signer and cookie provider; callers must check both for null.
 */
#pragma once

namespace rimdol {

class IRequestSigner;
class ICookieProvider;

class IAccountService
{
public:
    virtual IRequestSigner* signer() = 0;
    virtual ICookieProvider* cookies() = 0;

protected:
    ~IAccountService() = default;
};

} // namespace rimdol

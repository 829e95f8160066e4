#pragma once

namespace Ambrel {

class IKNorvaneHandler;
class IKCommonHander;
class IKPrivilegeHandler;
class IKPromotionHandler;

// What `createHandlerGetter` hands the host. Each operation answers the
// handler (made on first request, made again after it was destroyed), or
// null when it could not be made.
class IKHandlerGetter
{
public:
    virtual IKNorvaneHandler* getNorvaneHandler() = 0;
    virtual IKCommonHander* getCommonHandler() = 0;
    virtual IKPrivilegeHandler* getPrivilegeHandler() = 0;
    virtual IKPromotionHandler* getPromotionHandler() = 0;

protected:
    ~IKHandlerGetter() = default;
};

} // namespace Ambrel

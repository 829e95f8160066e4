/*
 * Handlers are made lazily: an interface getter calls its concrete counterpart, which fills a
 * member slot through ensure() and returns the same object on later calls. The handler headers are
 * needed here both to construct the objects and to convert them to their interfaces.
 */
#include "core/handlers/khandlergetter.h"

#include "core/handlers/kcommonhandler.h"
#include "core/handlers/knorvanehandler.h"
#include "core/handlers/kprivilegehandler.h"
#include "core/handlers/kpromotionhandler.h"

namespace {

// The slot is taken by reference so that the new handler is kept for later calls. A QPointer turns
// null when its object is deleted, so a handler destroyed elsewhere is replaced, not returned
// dangling.
template <typename Handler> Handler* ensure(QPointer<Handler>& slot, QObject* parent)
{
    if (!slot)
        slot = new Handler(parent);
    return slot.data();
}

} // namespace

KHandlerGetter::KHandlerGetter(QObject* parent)
    : QObject(parent)
{}

KHandlerGetter::~KHandlerGetter() = default;

KNorvaneHandler* KHandlerGetter::norvaneHandler()
{
    return ensure(m_norvaneHandler, this);
}

KCommonHandler* KHandlerGetter::commonHandler()
{
    return ensure(m_commonHandler, this);
}

KPrivilegeHandler* KHandlerGetter::privilegeHandler()
{
    return ensure(m_privilegeHandler, this);
}

KPromotionHandler* KHandlerGetter::promotionHandler()
{
    return ensure(m_promotionHandler, this);
}

Ambrel::IKNorvaneHandler* KHandlerGetter::getNorvaneHandler()
{
    return norvaneHandler();
}

Ambrel::IKCommonHander* KHandlerGetter::getCommonHandler()
{
    return commonHandler();
}

Ambrel::IKPrivilegeHandler* KHandlerGetter::getPrivilegeHandler()
{
    return privilegeHandler();
}

Ambrel::IKPromotionHandler* KHandlerGetter::getPromotionHandler()
{
    return promotionHandler();
}

/*
 * One object gives out the handlers in two forms, as interfaces for the host and as concrete
 * classes, both backed by the same slots.
 */
#pragma once

#include "ambrel/ikhandlergetter.h"

#include <QObject>
#include <QPointer>

// Forward declarations suffice here, but code that uses a concrete handler must include that
// handler's own header.
class KNorvaneHandler;
class KCommonHandler;
class KPrivilegeHandler;
class KPromotionHandler;

// The host's getter of the four handlers; each is made on first request with
// the getter as Qt parent.
class KHandlerGetter : public QObject, public Ambrel::IKHandlerGetter
{
    Q_OBJECT

public:
    explicit KHandlerGetter(QObject* parent = nullptr);
    ~KHandlerGetter() override;

    Ambrel::IKNorvaneHandler* getNorvaneHandler() override;
    Ambrel::IKCommonHander* getCommonHandler() override;
    Ambrel::IKPrivilegeHandler* getPrivilegeHandler() override;
    Ambrel::IKPromotionHandler* getPromotionHandler() override;

    KNorvaneHandler* norvaneHandler();
    KCommonHandler* commonHandler();
    KPrivilegeHandler* privilegeHandler();
    KPromotionHandler* promotionHandler();

private:
    // These pointers own nothing; the Qt parent link deletes the handlers together with the
    // getter.
    QPointer<KNorvaneHandler> m_norvaneHandler;
    QPointer<KCommonHandler> m_commonHandler;
    QPointer<KPrivilegeHandler> m_privilegeHandler;
    QPointer<KPromotionHandler> m_promotionHandler;
};

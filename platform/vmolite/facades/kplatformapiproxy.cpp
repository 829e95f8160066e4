#include "vmolite/facades/kplatformapiproxy.h"

#include "testing/webdialogtesting.h"

#include <QWidget>

void KPlatformAPIProxy::addWebWidget(QWidget* widget, bool flag1, bool flag2, bool flag3, bool flag4,
                                     bool flag5, bool flag6)
{
    platform::testing::PlatformApiRegistration registration;
    registration.widget = widget;
    registration.flags = {flag1, flag2, flag3, flag4, flag5, flag6};
    platform::testing::recordPlatformApiRegistration(registration);
}

KPlatformAPIProxy* getPlatformAPIProxy()
{
    static KPlatformAPIProxy proxy;
    return &proxy;
}

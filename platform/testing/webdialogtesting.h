#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace vmolite {
class KxCommonWebWidget;
}

// Records of the suite's web widget stack (vmolite::KxCommonWebWidget and its
// dialogs) and of the platform API proxy, for tests and the sample host.
namespace platform {
namespace testing {

// One web widget as it was made, initialised and shown.
struct WebWidgetRecord
{
    QPointer<vmolite::KxCommonWebWidget> widget;
    bool hasParent = false;
    int width = 0;
    int height = 0;
    bool flag1 = false;
    bool flag2 = false;
    int number = 0;
    bool initialised = false;
    QString url;
    QVariantMap params;
    QString name;
    bool initFlag = false;
    int shown = 0;
};
QList<WebWidgetRecord> webWidgets();
// The index of a new record.
int recordWebWidget(const WebWidgetRecord& record);
void changeWebWidget(int index, const std::function<void(WebWidgetRecord&)>& change);

// One call of the platform API proxy: the widget and its six flags.
struct PlatformApiRegistration
{
    QPointer<QWidget> widget;
    QList<bool> flags;
};
QList<PlatformApiRegistration> platformApiRegistrations();
void recordPlatformApiRegistration(const PlatformApiRegistration& registration);

} // namespace testing
} // namespace platform

/*
 * Logs web widgets and platform API registrations in two separately locked lists. A widget's
 * record is appended first, and its index is then the handle for later changes. Records are not
 * removed one by one, so an index holds until the reset.
 */
#include "testing/webdialogtesting.h"

#include "testing/testvalue.h"

namespace platform {
namespace testing {

namespace {

struct WebDialogControls
{
    TestValue<QList<WebWidgetRecord>> widgets;
    TestValue<QList<PlatformApiRegistration>> registrations;
};

WebDialogControls& controls()
{
    static WebDialogControls values;
    return values;
}

} // namespace

QList<WebWidgetRecord> webWidgets()
{
    return controls().widgets.get();
}

int recordWebWidget(const WebWidgetRecord& record)
{
    int index = 0;
    controls().widgets.update([&](QList<WebWidgetRecord>& widgets) {
        // The size before the append is the new index: with two records stored it is 2. Reading it
        // under the same lock keeps two threads from getting the same index.
        index = widgets.size();
        widgets.append(record);
    });
    return index;
}

// `change` runs while the list is locked, so it must not call webWidgets() or another function
// that locks the list. An index out of range is ignored.
void changeWebWidget(int index, const std::function<void(WebWidgetRecord&)>& change)
{
    controls().widgets.update([&](QList<WebWidgetRecord>& widgets) {
        if (index >= 0 && index < widgets.size())
            change(widgets[index]);
    });
}

QList<PlatformApiRegistration> platformApiRegistrations()
{
    return controls().registrations.get();
}

void recordPlatformApiRegistration(const PlatformApiRegistration& registration)
{
    controls().registrations.update(
        [&](QList<PlatformApiRegistration>& registrations) { registrations.append(registration); });
}

void resetWebDialogControls()
{
    controls().widgets.reset();
    controls().registrations.reset();
}

} // namespace testing
} // namespace platform

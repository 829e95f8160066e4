/*
 * Keeps two growing lists, web widgets and API registrations, each in its own knob. A widget is
 * recorded once, and the index handed back then serves to amend its record later; the getters
 * return copies.
 */
#include "testing/webdialogtesting.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct WebDialogControls
{
    tuning::Knob<QList<WebWidgetRecord>> widgets;
    tuning::Knob<QList<PlatformApiRegistration>> registrations;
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
    // Size and append share one lock, so concurrent callers get different indexes: with two
    // records present, the new one is 2.
    controls().widgets.update([&](QList<WebWidgetRecord>& widgets) {
        index = widgets.size();
        widgets.append(record);
    });
    return index;
}

void changeWebWidget(int index, const std::function<void(WebWidgetRecord&)>& change)
{
    // An index outside the list is ignored. The callback runs under the knob's non-recursive
    // mutex, so calling webWidgets() or recordWebWidget() from it would deadlock.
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

} // namespace testing
} // namespace platform

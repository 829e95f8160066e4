/*
 * Combines stored settings with actions on real widgets. The scale factor, the load-failure switch
 * and the list of loads sit in knobs, while the two functions that close pages or fail loads walk
 * the application's current web views and count those they acted on. Those two touch QWidget
 * objects, so they belong on the GUI thread.
 */
#include "testing/widgettesting.h"

#include "tuning/knob.h"
#include "vmolite/web/kcefviewwidget.h"

#include <QApplication>
#include <QPointer>

namespace platform {
namespace testing {

namespace {

constexpr double kDefaultScaleFactor = 1.0;

struct WidgetControls
{
    tuning::Knob<double> scaleFactor{kDefaultScaleFactor};
    tuning::Knob<bool> loadFails{false};
    tuning::Knob<QList<QString>> loads;
};

WidgetControls& controls()
{
    static WidgetControls values;
    return values;
}

} // namespace

void setDpiScaleFactor(double factor)
{
    // 0, -2 and NaN all fail the comparison and store 1.0, so a reader can divide by the factor.
    controls().scaleFactor.set(factor > 0 ? factor : kDefaultScaleFactor);
}

double dpiScaleFactor()
{
    return controls().scaleFactor.get();
}

void setWebViewLoadFails(bool fail)
{
    controls().loadFails.set(fail);
}

bool webViewLoadFails()
{
    return controls().loadFails.get();
}

QList<QString> webViewLoads()
{
    return controls().loads.get();
}

void recordWebViewLoad(const QString& url)
{
    controls().loads.update([&url](QList<QString>& loads) { loads.append(url); });
}

namespace {

// The live web views, guarded: a view may go while another one is played.
QList<QPointer<KCefViewWidget>> liveWebViews()
{
    QList<QPointer<KCefViewWidget>> views;
    // QApplication::allWidgets() needs a QApplication; with a plain QCoreApplication, or none, the
    // list stays empty.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return views;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* view = qobject_cast<KCefViewWidget*>(widget))
            views.append(view);
    }
    return views;
}

} // namespace

int closeWebViewPages()
{
    int closed = 0;
    // Closing one view may delete others in this list, so each guarded pointer is tested again
    // just before use.
    for (const QPointer<KCefViewWidget>& view : liveWebViews()) {
        if (view && view->isLoaded() && view->isVisible()) {
            view->requestClose();
            ++closed;
        }
    }
    return closed;
}

int failWebViewLoads()
{
    int failing = 0;
    for (const QPointer<KCefViewWidget>& view : liveWebViews()) {
        // A view without an address has no load to fail, so it is neither told nor counted.
        if (view && !view->url().isEmpty()) {
            view->reportLoadError();
            ++failing;
        }
    }
    return failing;
}

void resetWidgetControls()
{
    controls().scaleFactor.reset();
    controls().loadFails.reset();
    controls().loads.reset();
}

} // namespace testing
} // namespace platform

/*
 * Keeps the scale factor, the load-failure switch and the log of addresses behind one mutex, and
 * plays page events in the live web views. The two functions that play events do not use that
 * mutex: they collect guarded pointers to the views and then call each one, so they belong on the
 * GUI thread.
 */
#include "testing/widgettesting.h"

#include "vmolite/kcefviewwidget.h"

#include <QApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

namespace platform {
namespace testing {

namespace {

constexpr double kDefaultScaleFactor = 1.0;

struct WidgetControls
{
    QMutex mutex;
    double scaleFactor = kDefaultScaleFactor;
    bool loadFails = false;
    QList<QString> loads;
};

WidgetControls& controls()
{
    static WidgetControls state;
    return state;
}

} // namespace

void setDpiScaleFactor(double factor)
{
    QMutexLocker lock(&controls().mutex);
    // Zero, a negative number or NaN gives 1.0, so readers get a factor above zero; 1.5 is kept as
    // it is.
    controls().scaleFactor = factor > 0 ? factor : kDefaultScaleFactor;
}

double dpiScaleFactor()
{
    QMutexLocker lock(&controls().mutex);
    return controls().scaleFactor;
}

void setWebViewLoadFails(bool fail)
{
    QMutexLocker lock(&controls().mutex);
    controls().loadFails = fail;
}

bool webViewLoadFails()
{
    QMutexLocker lock(&controls().mutex);
    return controls().loadFails;
}

QList<QString> webViewLoads()
{
    QMutexLocker lock(&controls().mutex);
    return controls().loads;
}

void recordWebViewLoad(const QString& url)
{
    QMutexLocker lock(&controls().mutex);
    controls().loads.append(url);
}

namespace {

// The live web views, guarded: a view may go while another one is played.
QList<QPointer<KCefViewWidget>> liveWebViews()
{
    QList<QPointer<KCefViewWidget>> views;
    // Widgets exist only under a QApplication. Without one the list is empty and both callers
    // answer 0.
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
    for (const QPointer<KCefViewWidget>& view : liveWebViews()) {
        // The guard is tested for each view in turn, since closing one may delete another further
        // down the list. Views that are hidden or not loaded are neither closed nor counted.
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
        // A view without an address has no load that could fail, so it is skipped and not counted.
        if (view && !view->url().isEmpty()) {
            view->reportLoadError();
            ++failing;
        }
    }
    return failing;
}

void resetWidgetControls()
{
    QMutexLocker lock(&controls().mutex);
    controls().scaleFactor = kDefaultScaleFactor;
    controls().loadFails = false;
    controls().loads.clear();
}

} // namespace testing
} // namespace platform

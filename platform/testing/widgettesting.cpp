#include "testing/widgettesting.h"

#include <QMutex>
#include <QMutexLocker>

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

void resetWidgetControls()
{
    QMutexLocker lock(&controls().mutex);
    controls().scaleFactor = kDefaultScaleFactor;
    controls().loadFails = false;
    controls().loads.clear();
}

} // namespace testing
} // namespace platform

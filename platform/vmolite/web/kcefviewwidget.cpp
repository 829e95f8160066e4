/*
 * Imitates a browser's load cycle with zero-delay timers. loadUrl() and reportLoadError() each
 * raise a generation number and queue a call that carries it; the call does nothing once the
 * number has moved on. finishLoad() then decides the result from the address and the testing
 * switch, and failLoad() is the shared path for errors. The loaded flag and the loading page's
 * visibility change together.
 */
#include "vmolite/web/kcefviewwidget.h"

#include "testing/widgettesting.h"
#include "vmolite/widgets/kdrawhelper.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int kLoadErrorCode = -105; // "name not resolved", as browsers number it
constexpr qint64 kMainFrameId = 1;

bool loadable(const QUrl& url)
{
    static const char* const schemes[] = {"http", "https", "file", "qrc"};
    if (!url.isValid())
        return false;
    for (const char* scheme : schemes) {
        if (url.scheme() == QLatin1String(scheme))
            return url.scheme() == QLatin1String("file") || !url.host().isEmpty() ||
                   url.scheme() == QLatin1String("qrc");
    }
    return false;
}

int nextBrowserId()
{
    // Ids start at 1, so a browserId of 0 means that no browser was reported yet.
    static int id = 0;
    return ++id;
}

} // namespace

class KCefViewWidget::Private
{
public:
    KWebviewParams params;
    QString url;
    QString groupName;
    QPointer<QWidget> loadingPage;
    int browserId = 0;
    int generation = 0;
    bool loaded = false;
};

KCefViewWidget::KCefViewWidget(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{}

KCefViewWidget::~KCefViewWidget() = default;

void KCefViewWidget::init(const KWebviewParams& params)
{
    d->params = params;
    loadUrl(params.url);
}

KWebviewParams KCefViewWidget::params() const
{
    return d->params;
}

void KCefViewWidget::loadUrl(const QString& url)
{
    d->url = url;
    d->loaded = false;
    platform::testing::recordWebViewLoad(url);
    if (d->loadingPage)
        d->loadingPage->show();
    // Two loads in one turn get, say, generations 1 and 2; the first timer finds 1 != 2 and
    // returns, so only the second load reports. With `this` as context, the timer does not fire
    // after the view is destroyed.
    const int generation = ++d->generation;
    QTimer::singleShot(0, this, [this, generation] { finishLoad(generation); });
    update();
}

QString KCefViewWidget::url() const
{
    return d->url;
}

void KCefViewWidget::setGroupName(const QString& name)
{
    d->groupName = name;
}

QString KCefViewWidget::groupName() const
{
    return d->groupName;
}

void KCefViewWidget::setLoadingPage(QWidget* page)
{
    // A replaced page, also one replaced by null, is deleted on a later turn; passing the current
    // page again keeps it.
    if (d->loadingPage && d->loadingPage != page)
        d->loadingPage->deleteLater();
    d->loadingPage = page;
    if (!page)
        return;
    page->setParent(this);
    page->setGeometry(rect());
    // setParent() hides a widget, so visibility is set after it. A page given after a finished
    // load stays hidden until the next load.
    page->setVisible(!d->loaded);
    // The view filters its own events to follow its resizes; installing the same filter again adds
    // no second one.
    installEventFilter(this);
}

QWidget* KCefViewWidget::loadingPage() const
{
    return d->loadingPage;
}

bool KCefViewWidget::isLoaded() const
{
    return d->loaded;
}

void KCefViewWidget::finishLoad(int generation)
{
    if (generation != d->generation)
        return; // a later load replaced this one
    // Only the first load to get this far creates the browser; later loads keep its id.
    if (!d->browserId) {
        d->browserId = nextBrowserId();
        Q_EMIT sigBrowserCreated(d->browserId);
    }
    const bool ok = loadable(QUrl(d->url)) && !platform::testing::webViewLoadFails();
    if (!ok) {
        failLoad();
        return;
    }
    d->loaded = true;
    if (d->loadingPage)
        d->loadingPage->hide();
    update();
    Q_EMIT sigLoadFinished(true);
}

void KCefViewWidget::failLoad()
{
    d->loaded = false;
    if (d->loadingPage)
        d->loadingPage->show();
    update();
    // The state is settled before the signals go out, so a slot sees isLoaded() false and can
    // start another load.
    Q_EMIT sigLoadError(true, kMainFrameId, d->url, QStringLiteral("the page could not be loaded"),
                        kLoadErrorCode);
    Q_EMIT sigLoadFinished(false);
}

void KCefViewWidget::reportLoadError()
{
    // A load still under way ends in this error instead of its own result.
    const int generation = ++d->generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == d->generation)
            failLoad();
    });
}

void KCefViewWidget::requestClose()
{
    onClose();
}

void KCefViewWidget::onClose()
{
    // Emitted before close(), so slots run while the view is still open.
    Q_EMIT sigClose();
    close();
}

bool KCefViewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Resize && d->loadingPage)
        d->loadingPage->setGeometry(rect());
    return QWidget::eventFilter(watched, event);
}

void KCefViewWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool dark = KDrawHelper::isDarkSkin();
    painter.fillRect(rect(), dark ? QColor(0x2B, 0x2B, 0x2B) : QColor(Qt::white));
    painter.setPen(dark ? QColor(0x99, 0x99, 0x99) : QColor(0x88, 0x88, 0x88));
    // Only the drawing shows about:blank; url() still returns the empty text.
    const QString shown = d->url.isEmpty() ? QStringLiteral("about:blank") : d->url;
    painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWrapAnywhere, shown);
}

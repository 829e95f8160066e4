/*
 * Shows a survey web page in a frameless window that sticks to its parent. show() takes the
 * address from the private object, loads the page, sizes and places the window, then sets d->open.
 * Event filters on the parent and the main window move, hide and re-show it, and d->open decides
 * whether a re-show is allowed. Closing clears that flag before the tip is answered.
 */
#include "oppanel/widgets/koperationpopupnpswidget.h"

#include "core/logline.h"
#include "oppanel/tipanswer.h"
#include "oppanel/widgets/koperationpopupnpswidgetprivate.h"

#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kliteshadowborder.h"
#include "vmolite/widgets/klitestyle.h"

#include <QApplication>
#include <QEvent>

namespace {

const char kGroupName[] = "PersonalNps";
constexpr int kWidth = 320;
constexpr int kHeight = 275;
constexpr int kShadowWidth = 12;
constexpr int kClosedResult = 2;

} // namespace

KOperationPopupNpsWidget::KOperationPopupNpsWidget(const oppanel::TipDataWeakPtr& tipData, QWidget* parent)
    : KCefViewWidget(parent)
    , d(std::make_unique<KOperationPopupNpsWidgetPrivate>(this, tipData))
{
    // Qt does not move, hide or show a child that is a window along with its parent, hence the
    // event filters.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (parent)
        parent->installEventFilter(this);
    // The first QMainWindow found is taken. If it is also the parent, installing the filter twice
    // still delivers each event once.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<QMainWindow*>(widget)) {
            d->mainWindow = window;
            window->installEventFilter(this);
            break;
        }
    }
    setGroupName(QLatin1String(kGroupName));
    new KLiteShadowBorder(this, this, false, kShadowWidth, QString());
    auto* loading = new QWidget(this);
    loading->setAttribute(Qt::WA_TranslucentBackground);
    setLoadingPage(loading);
    connect(this, &KCefViewWidget::sigLoadError, d.get(), &KOperationPopupNpsWidgetPrivate::onLoadError);
}

KOperationPopupNpsWidget::~KOperationPopupNpsWidget()
{
    // Its watched windows outlive it; nothing of it may be reached while it goes.
    if (QWidget* parent = parentWidget())
        parent->removeEventFilter(this);
    if (d->mainWindow)
        d->mainWindow->removeEventFilter(this);
}

void KOperationPopupNpsWidget::setOffset(int x, int y)
{
    d->offsetX = x;
    d->offsetY = y;
}

QUrl KOperationPopupNpsWidget::pageUrl() const
{
    return d->pageUrl();
}

QWidget* KOperationPopupNpsWidget::mainWindow() const
{
    return d->mainWindow;
}

bool KOperationPopupNpsWidget::show()
{
    const QUrl url = d->pageUrl();
    if (url.isEmpty()) {
        const oppanel::TipDataPtr data = d->tipData.toStrongRef();
        AMBREL_LOG(Warning, "no survey page address: no tip data, domain manager or personalweb domain.")
            .addPair("channelCode", data ? data->tipInfo.key : QString());
        // Keeps a Show of the parent from raising the empty window before the deferred deletion
        // runs.
        d->open = false;
        deleteLater();
        return false;
    }
    KWebviewParams params;
    params.url = url.toString();
    params.name = d->viewName();
    init(params);
    // Sized before placing, because place() subtracts the pop-up's width and height.
    resize(KLiteStyle::dpiScaledSize(kWidth, kHeight));
    d->place();
    d->open = true;
    // Later the pop-up shows and hides with its parent.
    QWidget* parent = parentWidget();
    // With a hidden parent the answer is still true: d->open is set, so the parent's next Show
    // event brings the pop-up up.
    if (!parent || parent->isVisible())
        QWidget::show();
    return true;
}

void KOperationPopupNpsWidget::onClose()
{
    d->open = false;
    oppanel::answerTip(d->tipData.toStrongRef(), kClosedResult);
    KCefViewWidget::onClose();
}

bool KOperationPopupNpsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
            d->place();
            break;
        case QEvent::Show:
        case QEvent::ShowToParent:
            // Only a page on screen comes back with its parent.
            if (d->open)
                QWidget::show();
            break;
        case QEvent::Hide:
        case QEvent::HideToParent:
            // d->open stays as it is, so a page that was open returns with the parent.
            hide();
            break;
        default:
            break;
        }
    }
    // A parent nested in the main window gets no Move of its own when that window moves, as its
    // relative position is unchanged.
    if (d->mainWindow && watched == d->mainWindow && event->type() == QEvent::Move)
        d->place();
    return KCefViewWidget::eventFilter(watched, event);
}

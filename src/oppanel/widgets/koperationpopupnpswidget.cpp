#include "oppanel/widgets/koperationpopupnpswidget.h"

#include "ambrel/tipresult.h"
#include "oppanel/tipanswer.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "vmolite/kliteshadowborder.h"
#include "vmolite/klitestyle.h"

#include <QEvent>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace {

const char kDomain[] = "personalweb";
const char kPagePath[] = "/nps";
const char kGroupName[] = "PersonalNps";
constexpr int kOffset = 10;
constexpr int kWidth = 320;
constexpr int kHeight = 275;
constexpr int kShadowWidth = 12;
constexpr int kClosedResult = 2;

} // namespace

KOperationPopupNpsWidget::KOperationPopupNpsWidget(const oppanel::TipDataWeakPtr& tipData, QWidget* parent)
    : KCefViewWidget(parent)
    , m_tipData(tipData)
    , m_offsetX(KLiteStyle::dpiScaled(kOffset))
    , m_offsetY(KLiteStyle::dpiScaled(kOffset))
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    if (parent)
        parent->installEventFilter(this);
    setGroupName(QLatin1String(kGroupName));
    new KLiteShadowBorder(this, this, false, kShadowWidth, QString());
    auto* loading = new QWidget(this);
    loading->setAttribute(Qt::WA_TranslucentBackground);
    setLoadingPage(loading);
    // A page that cannot load ends the tip; the requester would otherwise wait for ever.
    connect(this, &KCefViewWidget::sigLoadError, this, [this] {
        oppanel::answerTip(m_tipData.toStrongRef(), oppanel::TipResultPageLoadError);
        deleteLater();
    });
}

void KOperationPopupNpsWidget::setOffset(int x, int y)
{
    m_offsetX = x;
    m_offsetY = y;
}

QUrl KOperationPopupNpsWidget::pageUrl() const
{
    const oppanel::TipDataPtr data = m_tipData.toStrongRef();
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    const QString base = domains ? domains->getDomainUrl(QLatin1String(kDomain)) : QString();
    if (!data || base.isEmpty())
        return QUrl();
    QUrl url(base + QLatin1String(kPagePath));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("channelCode"), data->tipInfo.key);
    query.addQueryItem(QStringLiteral("mkKey"), data->config.mkKey);
    // QUrlQuery leaves "+" as it is, which a server reads as a blank.
    const QByteArray raw = QJsonDocument(data->config.config).toJson(QJsonDocument::Compact).toBase64();
    query.addQueryItem(QStringLiteral("rawData"),
                       QString::fromLatin1(raw).replace(QLatin1Char('+'), QLatin1String("%2B")));
    url.setQuery(query);
    return url;
}

void KOperationPopupNpsWidget::show()
{
    const QUrl url = pageUrl();
    if (url.isEmpty())
        return;
    const oppanel::TipDataPtr data = m_tipData.toStrongRef();
    const QString uuid = QUuid::createUuid().toString();
    const QString appid = data ? data->tipInfo.appid : QString();
    KWebviewParams params;
    params.url = url.toString();
    params.name = appid.isEmpty() ? QStringLiteral("nps_") + uuid : appid + QStringLiteral("_nps_") + uuid;
    init(params);
    resize(KLiteStyle::dpiScaledSize(kWidth, kHeight));
    place();
    QWidget::show();
}

void KOperationPopupNpsWidget::place()
{
    QWidget* parent = parentWidget();
    if (!parent) {
        move(0, 0);
        return;
    }
    const QPoint corner = parent->mapToGlobal(QPoint(0, 0));
    move(corner + QPoint(parent->width() - m_offsetX - width(), parent->height() - m_offsetY - height()));
}

void KOperationPopupNpsWidget::onClose()
{
    oppanel::answerTip(m_tipData.toStrongRef(), kClosedResult);
    KCefViewWidget::onClose();
}

bool KOperationPopupNpsWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Paint:
        case QEvent::Resize:
        case QEvent::Move:
            place();
            break;
        case QEvent::Show:
        case QEvent::ShowToParent:
            if (isLoaded())
                QWidget::show();
            break;
        case QEvent::Hide:
        case QEvent::HideToParent:
            hide();
            break;
        default:
            break;
        }
    }
    return KCefViewWidget::eventFilter(watched, event);
}

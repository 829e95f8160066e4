/*
 * Builds the survey page's address and view name, computes the pop-up's position and ends the tip
 * when loading fails. The tip data is held weakly, so each method that needs it takes a strong
 * reference first and copes with its absence. The pop-up calls pageUrl(), viewName() and place()
 * in that order while showing, and place() again whenever a watched window changes.
 */
#include "oppanel/widgets/koperationpopupnpswidgetprivate.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/tipanswer.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/klitestyle.h"

#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>

namespace {

const char kDomain[] = "personalweb";
const char kPagePath[] = "/nps";
const char kChannelCodeItem[] = "channelCode";
const char kMkKeyItem[] = "mkKey";
const char kRawDataItem[] = "rawData";
const char kNamedViewInfix[] = "_nps_";
const char kViewPrefix[] = "nps_";
constexpr int kDefaultOffset = 10;

// Gives an empty string without an application or domain manager, which pageUrl() turns into an
// empty address.
QString domainUrl()
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    return domains ? domains->getDomainUrl(QLatin1String(kDomain)) : QString();
}

} // namespace

KOperationPopupNpsWidgetPrivate::KOperationPopupNpsWidgetPrivate(KOperationPopupNpsWidget* widget,
                                                                 const oppanel::TipDataWeakPtr& tipData)
    : q(widget)
    , tipData(tipData)
    , offsetX(KLiteStyle::dpiScaled(kDefaultOffset))
    , offsetY(KLiteStyle::dpiScaled(kDefaultOffset))
{}

QUrl KOperationPopupNpsWidgetPrivate::pageUrl() const
{
    const oppanel::TipDataPtr data = tipData.toStrongRef();
    if (!data)
        return QUrl();
    const QString base = domainUrl();
    if (base.isEmpty())
        return QUrl();
    QUrl url(base + QLatin1String(kPagePath));
    QUrlQuery query;
    query.addQueryItem(QLatin1String(kChannelCodeItem), data->tipInfo.key);
    query.addQueryItem(QLatin1String(kMkKeyItem), data->config.mkKey);
    // QUrlQuery leaves a "+" as it is, and a page reading its query by form rules turns it into
    // a blank: Base64's "+" goes as "%2B", which every reading turns back into "+".
    const QString raw =
        QString::fromLatin1(QJsonDocument(data->config.config).toJson(QJsonDocument::Compact).toBase64());
    // For example "ab+/" is added as "ab%2B/"; the replacement works on a copy because raw is
    // const.
    query.addQueryItem(QLatin1String(kRawDataItem),
                       QString(raw).replace(QLatin1Char('+'), QLatin1String("%2B")));
    url.setQuery(query);
    return url;
}

// Each call makes a new UUID, so two pop-ups of one tip get different names. An appid "a1" gives
// "a1_nps_{...}", an empty one "nps_{...}".
QString KOperationPopupNpsWidgetPrivate::viewName() const
{
    const oppanel::TipDataPtr data = tipData.toStrongRef();
    const QString appid = data ? data->tipInfo.appid : QString();
    const QString uuid = QUuid::createUuid().toString();
    if (appid.isEmpty())
        return QLatin1String(kViewPrefix) + uuid;
    return appid + QLatin1String(kNamedViewInfix) + uuid;
}

void KOperationPopupNpsWidgetPrivate::place()
{
    QWidget* parent = q->parentWidget();
    if (!parent) {
        q->move(0, 0);
        return;
    }
    // The pop-up is a window, so it moves in screen coordinates and the parent's corner has to be
    // mapped to them.
    const QPoint corner = parent->mapToGlobal(QPoint(0, 0));
    // With a parent of 1000 by 700, offsets of 10 and a pop-up of 320 by 275, the top-left corner
    // lands 670 right of and 415 below the parent's.
    q->move(corner +
            QPoint(parent->width() - offsetX - q->width(), parent->height() - offsetY - q->height()));
}

void KOperationPopupNpsWidgetPrivate::onLoadError()
{
    const oppanel::TipDataPtr data = tipData.toStrongRef();
    AMBREL_LOG(Warning, "the survey page failed to load, the pop-up goes.")
        .addPair("channelCode", data ? data->tipInfo.key : QString());
    open = false;
    // The requester would otherwise wait for an answer that never comes.
    oppanel::answerTip(data, oppanel::TipResultPageLoadError);
    // Deferred, because this runs inside a signal of q, and deleting q at once would also destroy
    // this object, which q owns.
    q->deleteLater();
}

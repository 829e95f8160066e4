#include "oppanel/wrappers/koperationtextlinkwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/widgets/koperationtextlink.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

namespace {

const char kStyleKey[] = "style";
const char kCommonStyle[] = "common";
const char kNamePattern[] = "textlink_%1";
const char kWinStyleKey[] = "win_style";
const char kClickButtonKey[] = "click_btn";

} // namespace

class KOperationTextLinkWrapper::Data
{
public:
    KOperationTextLink* createTextLinkByStyle(const QString& style) const;

    // Neither widget is owned here; both pointers turn null when their widget is destroyed.
    QPointer<KOperationTextLink> textLink;
    QPointer<QWidget> host;
    QString name;
};

// Gives null for an unknown style, and the caller then ends the tip.
KOperationTextLink* KOperationTextLinkWrapper::Data::createTextLinkByStyle(const QString& style) const
{
    if (style == QLatin1String(kCommonStyle))
        return new KOperationTextLink(host.data());
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationTextLinkWrapper::Data::createTextLinkByStyle",
            "unkown toast style");
    return nullptr;
}

KOperationTextLinkWrapper::KOperationTextLinkWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host,
                                                     QObject* parent)
    : KOperationTipWrapper(tipData, parent)
    , d(std::make_unique<Data>())
{
    d->host = host;
}

KOperationTextLinkWrapper::~KOperationTextLinkWrapper() = default;

KOperationTextLink* KOperationTextLinkWrapper::textLink() const
{
    return d->textLink;
}

bool KOperationTextLinkWrapper::isShowing()
{
    return d->textLink && d->textLink->isVisible();
}

bool KOperationTextLinkWrapper::updateWithConfig(const QJsonObject& config)
{
    if (config.isEmpty()) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "KOperationTextLinkWrapper::updateWithConfig",
                "config is empty");
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    const QString style = config.value(QLatin1String(kStyleKey)).toString();
    // Style "common" gives "textlink_common", which the events carry as win_style. It is set on
    // each update, before the style is known to be valid.
    d->name = QString::fromLatin1(kNamePattern).arg(style);
    // An existing link is kept, whatever style the new config names, so its signals are connected
    // once.
    if (!d->textLink) {
        if (KOperationTextLink* link = d->createTextLinkByStyle(style)) {
            // Deferred, so a slot of this wrapper that is still running when the link dies can
            // finish.
            connect(link, &QObject::destroyed, this, &QObject::deleteLater);
            connect(link, &KOperationTextLink::optionClicked, this,
                    &KOperationTextLinkWrapper::onOptionClicked);
            connect(link, &KOperationTextLink::optionHover, this,
                    &KOperationTextLinkWrapper::onOptionHovered);
            connect(link, &KOperationTextLink::responsed, this, &KOperationTextLinkWrapper::onResponsed);
            // The link gets the request's texts and params before its own updateWithConfig() call,
            // so they are there while it builds its content.
            if (const oppanel::TipDataPtr data = tipData()) {
                link->setTipTexts(data->tipInfo.src, data->tipInfo.appid, data->tipInfo.funcName);
                link->setTipParams(data->tipInfo.params);
            }
            d->textLink = link;
        }
    }
    if (!d->textLink) {
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    // The link gets the whole config object. A false result is returned without ending the tip
    // here.
    const bool built = d->textLink->updateWithConfig(config);
    // The requester gets the widget only when there is one to show.
    const oppanel::TipDataPtr data = tipData();
    // Also runs on later successful updates, with the same link.
    if (built && data && data->widgetFunction)
        data->widgetFunction(d->textLink.data());
    return built;
}

void KOperationTextLinkWrapper::hide()
{
    if (d->textLink)
        d->textLink->hide();
}

void KOperationTextLinkWrapper::close(const QString& reason)
{
    if (d->textLink)
        d->textLink->close();
    // The reason is reported as the clicked button, even when there was no link to close. If
    // close() destroys the link, the wrapper still lives for this report, but without the link's
    // buttons.
    collectClick({{QLatin1String(kClickButtonKey), reason}}, false);
}

int KOperationTextLinkWrapper::resultCode()
{
    // A fixed value: the real result reaches the tip through onResponsed().
    return oppanel::TipResultNotShown;
}

void KOperationTextLinkWrapper::fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                                oppanel::TipReportParams& reportParams,
                                                QMap<QString, QString>& extra)
{
    // The base adds the request's fields first, so win_style from here wins over an equal key.
    KOperationTipWrapper::fillCollectInfo(buttons, reportParams, extra);
    extra.insert(QLatin1String(kWinStyleKey), d->name);
    // Without a link the caller's list stays as it is.
    if (d->textLink)
        buttons = d->textLink->buttonConfigs();
}

bool KOperationTextLinkWrapper::showWidget()
{
    if (!d->textLink)
        return false;
    d->textLink->show();
    return true;
}

void KOperationTextLinkWrapper::onOptionClicked(const QMap<QString, QString>& values, bool norvaneReport)
{
    collectClick(values, norvaneReport);
}

void KOperationTextLinkWrapper::onOptionHovered()
{
    collectHover();
}

void KOperationTextLinkWrapper::onResponsed(int result)
{
    // The tip data may be gone by the time the link responds; the result is then dropped.
    if (tipData())
        endTip(result);
}

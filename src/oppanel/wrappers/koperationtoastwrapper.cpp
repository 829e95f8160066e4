#include "oppanel/wrappers/koperationtoastwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/widgets/koperationtoast.h"
#include "oppanel/wrappers/ktooltipgetter.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>
#include <QSharedPointer>

namespace {

const char kStyleKey[] = "style";
const char kDurationKey[] = "duration";
const char kCommonStyle[] = "common";
const char kNamePattern[] = "toast_%1";
const char kWinStyleKey[] = "win_style";
const char kClickButtonKey[] = "click_btn";
// Passed as the duration when the config has none.
constexpr int kNoAutoClose = -1;

} // namespace

class KOperationToastWrapper::Data
{
public:
    KOperationToast* createToastByStyle(const QString& style, int duration) const;

    QPointer<KOperationToast> toast;
    QPointer<QWidget> host;
    QString name;
    // Owned here because the toast gets only a weak reference; without this member the getter
    // would die at the end of the creating block.
    QSharedPointer<KToolTipGetter> toolTipGetter;
    bool showBlocked = false; // handed to a toast made later
};

// The duration goes in only through the constructor, so a later config does not change it from
// here.
KOperationToast* KOperationToastWrapper::Data::createToastByStyle(const QString& style, int duration) const
{
    if (style == QLatin1String(kCommonStyle))
        return new KOperationToast(host.data(), duration);
    LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationToastWrapper::Data::createToastByStyle",
            "unkown toast style");
    return nullptr;
}

KOperationToastWrapper::KOperationToastWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host,
                                               QObject* parent)
    : KOperationTipWrapper(tipData, parent)
    , d(std::make_unique<Data>())
{
    d->host = host;
}

KOperationToastWrapper::~KOperationToastWrapper() = default;

KOperationToast* KOperationToastWrapper::toast() const
{
    return d->toast;
}

bool KOperationToastWrapper::isShowing()
{
    return d->toast && d->toast->isVisible();
}

bool KOperationToastWrapper::updateWithConfig(const QJsonObject& config)
{
    if (config.isEmpty()) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, "KOperationToastWrapper::updateWithConfig",
                "config is empty");
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    const QString style = config.value(QLatin1String(kStyleKey)).toString();
    // Style "common" gives "toast_common", the win_style of the events.
    d->name = QString::fromLatin1(kNamePattern).arg(style);
    if (!d->toast) {
        const QJsonValue durationValue = config.value(QLatin1String(kDurationKey));
        // Only a missing duration means no automatic close. 3000 gives 3000, a missing key gives
        // -1, and a null or the text "3000" gives 0, because toInt() falls back to 0.
        const int duration = durationValue.isUndefined() ? kNoAutoClose : durationValue.toInt();
        KOperationToast* toast = d->createToastByStyle(style, duration);
        if (toast) {
            // The getter also holds the tip data weakly, so a toast left open does not keep the
            // request alive.
            d->toolTipGetter = QSharedPointer<KToolTipGetter>::create(tipData().toWeakRef());
            toast->setToolTipGetter(d->toolTipGetter.staticCast<oppanel::IToolTipGetter>().toWeakRef());
            // Deferred deletion lets a slot called by the dying toast return first.
            connect(toast, &QObject::destroyed, this, &QObject::deleteLater);
            connect(toast, &KOperationToast::optionClicked, this, &KOperationToastWrapper::onOptionClicked);
            connect(toast, &KOperationToast::optionHover, this, &KOperationToastWrapper::onOptionHovered);
            connect(toast, &KOperationToast::responsed, this, &KOperationToastWrapper::onResponsed);
            if (const oppanel::TipDataPtr data = tipData()) {
                toast->setTipTexts(data->tipInfo.src, data->tipInfo.appid, data->tipInfo.funcName);
                toast->setTipParams(data->tipInfo.params);
            }
            // Hands over a block that was set before there was a toast, ahead of any content or
            // show.
            if (d->showBlocked)
                toast->setShowBlocked(true);
            d->toast = toast;
        }
    }
    if (!d->toast) {
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    // The content is nested under the style's name: style "common" reads the object at "common".
    // If that is missing, the toast gets an empty object.
    return d->toast->updateWithConfig(config.value(style).toObject());
}

void KOperationToastWrapper::hide()
{
    if (d->toast)
        d->toast->hide();
}

void KOperationToastWrapper::close(const QString& reason)
{
    if (d->toast)
        d->toast->close();
    // Reported with the reason as the button, whether or not a toast was there. Deferred deletion
    // keeps the wrapper alive for it if close() destroys the toast.
    collectClick({{QLatin1String(kClickButtonKey), reason}}, false);
}

int KOperationToastWrapper::resultCode()
{
    // The same for every state; the toast's real result goes through onResponsed().
    return oppanel::TipResultNotShown;
}

// Does not call the base, so isShowBlocked() stays false and show() still reaches showWidget();
// the toast itself has to apply the block.
void KOperationToastWrapper::setShowBlocked(bool blocked)
{
    d->showBlocked = blocked;
    if (d->toast)
        d->toast->setShowBlocked(blocked);
}

void KOperationToastWrapper::fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                             oppanel::TipReportParams& reportParams,
                                             QMap<QString, QString>& extra)
{
    KOperationTipWrapper::fillCollectInfo(buttons, reportParams, extra);
    extra.insert(QLatin1String(kWinStyleKey), d->name);
    // With the toast gone, the event keeps the caller's buttons.
    if (d->toast)
        buttons = d->toast->buttonConfigs();
}

bool KOperationToastWrapper::showWidget()
{
    if (!d->toast)
        return false;
    d->toast->showToast();
    // True says only that there was a toast to ask; a blocked one gives true as well.
    return true;
}

void KOperationToastWrapper::onOptionClicked(const QMap<QString, QString>& values, bool norvaneReport)
{
    collectClick(values, norvaneReport);
}

void KOperationToastWrapper::onOptionHovered()
{
    collectHover();
}

void KOperationToastWrapper::onResponsed(int result)
{
    // The first result answers the tip; a later one is dropped there.
    if (tipData())
        endTip(result);
}

#include "oppanel/wrappers/koperationpopupwrapper.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/widgets/koperationpopupnpswidget.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

const char kStyleKey[] = "style";
const char kNpsStyle[] = "nps";
constexpr int kClosedResult = 2;

} // namespace

KOperationPopupWrapper::KOperationPopupWrapper(const oppanel::TipDataWeakPtr& tipData, QWidget* host,
                                               QObject* parent)
    : KOperationTipWrapper(tipData, parent)
    , m_resultCode(oppanel::TipResultNotShown)
{
    Q_UNUSED(host) // the pop-up takes the request's parent directly
}

KOperationPopupWrapper::~KOperationPopupWrapper() = default;

bool KOperationPopupWrapper::updateWithConfig(const QJsonObject& config)
{
    // A missing style and one that is not a string both read as empty, so they end as an invalid
    // config too.
    const QString style = config.value(QLatin1String(kStyleKey)).toString();
    if (style.isEmpty()) {
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    // The match is case-sensitive: "NPS" goes to the error branch.
    if (style == QLatin1String(kNpsStyle)) {
        const oppanel::TipDataPtr data = tipData();
        // m_popup does not own the pop-up; the parent widget does. Without tip data it is made
        // with no parent.
        QWidget* parent = data ? data->tipInfo.parent.data() : nullptr;
        m_popup = new KOperationPopupNpsWidget(tipData(), parent);
    } else {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, "createPopupWidget", "unkown popup style");
    }
    // On a first call an unknown style leaves m_popup null and ends the tip here.
    if (!m_popup) {
        endTip(oppanel::TipResultInvalidConfig);
        return false;
    }
    return true;
}

void KOperationPopupWrapper::close(const QString& reason)
{
    Q_UNUSED(reason)
    if (!m_popup)
        return;
    // The tip ends first: a page that closes on its way out answers nothing more.
    endTip(kClosedResult);
    QPointer<KOperationPopupNpsWidget> popup = m_popup;
    m_popup = nullptr;
    popup->hide();
    popup->deleteLater();
}

int KOperationPopupWrapper::resultCode()
{
    return m_resultCode;
}

void KOperationPopupWrapper::fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                             oppanel::TipReportParams& reportParams,
                                             QMap<QString, QString>& extra)
{
    // The base version is not called, so the request's extra fields stay out of this tip's events;
    // only those passed to collect() go in.
    Q_UNUSED(buttons)
    Q_UNUSED(reportParams)
    Q_UNUSED(extra)
}

bool KOperationPopupWrapper::showWidget()
{
    if (!m_popup)
        return false;
    KOperationPopupWidget* popup = m_popup.data();
    // The pop-up may delete itself when it has no page, so do not use the pointer after a false
    // result.
    if (popup->show())
        return true;
    // The proxy ends the tip with this code: a pop-up without a page never answers itself.
    m_resultCode = oppanel::TipResultNoPageUrl;
    return false;
}

KOperationPopupNpsWidget* KOperationPopupWrapper::popupWidget() const
{
    return m_popup.data();
}

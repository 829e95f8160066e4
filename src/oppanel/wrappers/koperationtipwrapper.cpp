#include "oppanel/wrappers/koperationtipwrapper.h"

#include "oppanel/koperationfrequencycontroller.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/tipanswer.h"

#include "qlx/qlxclock.h"
#include "vmolite/facades/ambrelfacade.h"

#include <QPointer>

namespace {

const char kShowAction[] = "show";
const char kClickAction[] = "click";
const char kHoverAction[] = "hover";
const char kShowClickTimeKey[] = "showclick_time";
const char kClickButtonKey[] = "click_btn";

} // namespace

class KOperationTipWrapper::Private
{
public:
    // Null until isFrequencyLimited() first runs with tip data; before that no show is recorded.
    // The controller is a child of the wrapper.
    QPointer<KOperationFrequencyController> frequency;
    bool firstShow = true;
    qint64 showTimeMs = 0;
    bool showBlocked = false;
};

KOperationTipWrapper::KOperationTipWrapper(const oppanel::TipDataWeakPtr& tipData, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
    , m_tipData(tipData)
{}

KOperationTipWrapper::~KOperationTipWrapper() = default;

oppanel::TipDataPtr KOperationTipWrapper::tipData() const
{
    // Keep the result in a local variable while using it: the strong reference holds the data
    // alive, and it is null once the owner is gone.
    return m_tipData.toStrongRef();
}

bool KOperationTipWrapper::endTip(int result)
{
    return oppanel::answerTip(tipData(), result);
}

bool KOperationTipWrapper::show()
{
    if (d->firstShow) {
        d->firstShow = false;
        // Set before collectShow(), so the start time is in place before any click can be
        // measured.
        d->showTimeMs = qlx::currentMSecsSinceEpoch();
        if (d->frequency)
            d->frequency->record();
        collectShow();
    }
    // Tested after the bookkeeping, so a blocked first show is still recorded and reported.
    // Lifting the block later does not count it again.
    if (d->showBlocked)
        return false;
    return showWidget();
}

void KOperationTipWrapper::setShowBlocked(bool blocked)
{
    d->showBlocked = blocked;
}

void KOperationTipWrapper::fillCollectInfo(QList<OperationButtonConfig>& buttons,
                                           oppanel::TipReportParams& reportParams,
                                           QMap<QString, QString>& extra)
{
    Q_UNUSED(buttons)
    Q_UNUSED(reportParams)
    if (const oppanel::TipDataPtr data = tipData()) {
        // Fields already in the map are overwritten when the request has the same key.
        const QMap<QString, QString> fields = KOperationHelper::extraCollectInfo(data->tipInfo);
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            extra.insert(it.key(), it.value());
    }
}

bool KOperationTipWrapper::isFrequencyLimited()
{
    const oppanel::TipDataPtr data = tipData();
    // Without tip data there is no limit to apply, so the tip counts as not limited.
    if (!data)
        return false;
    // The channel code is fixed at creation, while days and times are set again on each call.
    if (!d->frequency)
        d->frequency = new KOperationFrequencyController(this, data->config.channelCode);
    d->frequency->setFrequency(data->config.days, data->config.times);
    return d->frequency->isLimited();
}

void KOperationTipWrapper::recordFrequency()
{
    if (d->frequency)
        d->frequency->record();
}

void KOperationTipWrapper::collect(const QString& action, const QMap<QString, QString>& extra)
{
    CollectRecord record;
    if (const oppanel::TipDataPtr data = tipData()) {
        record.envelope = data->config;
        record.src = data->tipInfo.src;
        record.appid = data->tipInfo.appid;
        record.funcName = data->tipInfo.funcName;
    }
    // A virtual call, so each wrapper adds its own buttons and fields here. The caller's fields
    // follow and win over equal keys.
    fillCollectInfo(record.buttons, record.reportParams, record.extra);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        record.extra.insert(it.key(), it.value());
    KOperationHelper::report(action, record);
}

void KOperationTipWrapper::collectShow()
{
    collect(QLatin1String(kShowAction), {});
    const oppanel::TipDataPtr data = tipData();
    // The second report is made only for a tip with a channel code.
    if (data && !data->config.channelCode.isEmpty())
        Ambrel::collectNorvaneShow(data->config.channelCode, {}, ProbabiltyLevelNormal, QString());
}

void KOperationTipWrapper::collectClick(const QMap<QString, QString>& extra, bool norvaneReport)
{
    QMap<QString, QString> fields = extra;
    const qint64 sinceShow = qlx::currentMSecsSinceEpoch() - d->showTimeMs;
    // The time from first show to click, in ms. Shown at 1000000 and clicked at 1002500 gives
    // "2500"; a clock set back to 999000 gives -1000, sent as "-1".
    fields.insert(QLatin1String(kShowClickTimeKey), QString::number(sinceShow < 0 ? -1 : sinceShow));
    collect(QLatin1String(kClickAction), fields);
    const oppanel::TipDataPtr data = tipData();
    // Without a click_btn field the button name passed on is empty.
    if (norvaneReport && data && !data->config.channelCode.isEmpty())
        Ambrel::collectNorvaneClicked(data->config.channelCode, fields.value(QLatin1String(kClickButtonKey)),
                                      {}, QString());
}

void KOperationTipWrapper::collectHover()
{
    collect(QLatin1String(kHoverAction), {});
}

bool KOperationTipWrapper::isShowBlocked() const
{
    return d->showBlocked;
}

bool KOperationTipWrapper::hasShown() const
{
    // True after a blocked or failed first show as well, since the flag changes before either is
    // known.
    return !d->firstShow;
}

qint64 KOperationTipWrapper::showTimeMs() const
{
    // Zero until the first show() call.
    return d->showTimeMs;
}

/*
 * Carries one tip request from the call that wants it shown to its answer. Both show and
 * requestWidget queue requestNorvaneData, which takes the configuration from the prefetch cache or
 * asks for it under a timer. Either way getNorvaneDataResponse receives it, picks the wrapper for
 * the configured type and shows it. When that fails, handleFailure answers the requester or passes
 * the request to a default panel. The shared tip data hold the request, its configuration and
 * whether it has ended, so setTipInfo has to be called before the queued request runs.
 */
#include "oppanel/koperationtipproxy.h"

#include "ambrel/tipresult.h"
#include "core/logline.h"
#include "oppanel/koperationdefaultpanelproxy.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/koperationnorvaneprequest.h"
#include "oppanel/tipanswer.h"
#include "oppanel/wrappers/createdialogtipwrapper.h"
#include "oppanel/wrappers/kappdialogwrapperbase.h"
#include "oppanel/wrappers/koperationpopupwrapper.h"
#include "oppanel/wrappers/koperationtextlinkwrapper.h"
#include "oppanel/wrappers/koperationtoastwrapper.h"
#include "oppanel/wrappers/koperationwndwrapper.h"

#include "tuning/moduleknobs.h"
#include "vmolite/facades/ambrelfacade.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>
#include <QTimer>

namespace {

const char kSource[] = "gravelin_appoperationpanel";
const char kPaySourceKey[] = "pay_source";
const char kRequestFunction[] = "KOperationTipProxy::requestNorvaneData";
const char kResponseFunction[] = "KOperationTipProxy::getNorvaneDataResponse";
const char kCreateFunction[] = "KOperationTipProxy::Data::createTipWrapper";
// An external close of a tip that has not answered yet ends it as a closed tip.
constexpr int kClosedResult = 2;

int requestTimeout()
{
    // Without a tuned value the built-in timeout applies. A negative one is raised to 0, so -5
    // makes the timer run out on the next turn of the event loop.
    return qMax(
        0, platform::tuning::tipRequestTimeoutMs().get().value_or(KOperationTipProxy::kRequestTimeoutMs));
}

} // namespace

class KOperationTipProxy::Data
{
public:
    KOperationTipWrapper* createTipWrapper(KOperationTipProxy* proxy);

    // Whether the caller wants the tip at this moment. It is read again when the answer arrives,
    // because close or setVisible may have been called in between.
    bool needVisible = false;
    oppanel::TipDataPtr tipData = oppanel::TipDataPtr::create();
    // Empty until an answer has produced a wrapper. It clears itself when the wrapper is
    // destroyed, which is why each use tests it first.
    QPointer<KOperationTipWrapper> wrapper;
    // Created with the first remote request. Null therefore means that no remote request has been
    // made, which getNorvaneDataResponse relies on.
    QTimer* timer = nullptr;
    // Not owned. When it is null or already destroyed, the cache step is skipped and the request
    // goes out remotely.
    QPointer<oppanel::KOperationNorvanePrequest> prequest;
};

KOperationTipWrapper* KOperationTipProxy::Data::createTipWrapper(KOperationTipProxy* proxy)
{
    QWidget* host = tipData->tipInfo.parent.data();
    // The type comes from the fetched configuration, not from the type in the request. An unknown
    // name gives -1 and ends in the default branch.
    const int type = KOperationHelper::tipType(tipData->config.type);
    switch (type) {
    case oppanel::TipTypeWidget:
        return new KOperationWndWrapper(tipData, host, proxy);
    case oppanel::TipTypePopup:
        return new KOperationPopupWrapper(tipData, host, proxy);
    case oppanel::TipTypeDialog:
        return createDialogTipWrapper(tipData);
    case oppanel::TipTypeToast:
        return new KOperationToastWrapper(tipData, host, proxy);
    case oppanel::TipTypeTextLink:
        return new KOperationTextLinkWrapper(tipData, host, proxy);
    default:
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kCreateFunction, "unkown tip type");
        return nullptr;
    }
}

KOperationTipProxy::KOperationTipProxy(oppanel::KOperationNorvanePrequest* prequest, QObject* parent)
    : IOperationTipProxy(parent)
    , d(std::make_unique<Data>())
{
    d->prequest = prequest;
}

KOperationTipProxy::~KOperationTipProxy()
{
    // Gone with its host while the tip was still open or on its way: the
    // requester still gets its one answer.
    if (oppanel::answerTipLater(d->tipData, oppanel::TipResultGeneric))
        LogLine(KxLoggerLite::Info(), AMBREL_TAG, "KOperationTipProxy::~KOperationTipProxy",
                "tip proxy destroyed before its tip ended.")
            .addPair("channelCode", d->tipData->tipInfo.key);
}

bool KOperationTipProxy::show()
{
    d->needVisible = true;
    // A tip that already has its wrapper is shown again without a new request.
    if (d->wrapper)
        return d->wrapper->show();
    // Queued, so the request runs after the caller's current code, and no answer comes back inside
    // show. True means only that the call was queued, not that a tip will appear.
    return QMetaObject::invokeMethod(this, &KOperationTipProxy::requestNorvaneData, Qt::QueuedConnection);
}

void KOperationTipProxy::close(const QString& reason)
{
    // Cleared even when there is no wrapper yet. A close during the request then takes effect in
    // getNorvaneDataResponse, which finds the tip unwanted and ends it with TipResultGeneric.
    d->needVisible = false;
    if (!d->wrapper)
        return;
    d->wrapper->close(reason);
    // From here on isVisible gives false, even if the widget is still on its way out.
    d->wrapper = nullptr;
    // A tip whose widget never reported would otherwise leave its requester waiting.
    if (!oppanel::tipEnded(d->tipData))
        oppanel::answerTip(d->tipData, kClosedResult);
}

// Hiding gives no answer and keeps the wrapper, so showing again brings back the same tip. Hiding
// before the wrapper exists has a stronger effect: the arriving configuration finds the tip
// unwanted and ends it.
void KOperationTipProxy::setVisible(bool visible)
{
    d->needVisible = visible;
    if (visible) {
        show();
        return;
    }
    if (d->wrapper)
        d->wrapper->hide();
}

bool KOperationTipProxy::isVisible()
{
    return d->wrapper ? d->wrapper->isShowing() : false;
}

void KOperationTipProxy::setShowBlocked(bool blocked)
{
    // Reaches an existing wrapper only; a block set before the configuration has arrived is not
    // remembered.
    if (d->wrapper)
        d->wrapper->setShowBlocked(blocked);
}

void KOperationTipProxy::setTipInfo(const oppanel::TipInfo& info)
{
    if (!d->tipData) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, "KOperationTipProxy::setTipInfo", "rawData is null");
        return;
    }
    if (!KOperationHelper::checkTextReplaceKeys(info.params)) {
        // This request's answer: the proxy's own (default) request answers nothing more.
        oppanel::handOverTip(d->tipData);
        // A copy, because the caller's reference may be gone when the queued call runs. The answer
        // is queued so that the requester's callback does not run inside setTipInfo.
        const oppanel::TipInfo refused = info;
        QMetaObject::invokeMethod(
            this,
            [refused] {
                KOperationHelper::responseWithResult(refused, oppanel::TipResultInvalidConfig, false);
            },
            Qt::QueuedConnection);
        // The refused request is not stored, so tipInfo still gives the earlier one.
        return;
    }
    d->tipData->tipInfo = info;
}

oppanel::TipInfo KOperationTipProxy::tipInfo()
{
    return d->tipData ? d->tipData->tipInfo : oppanel::TipInfo();
}

// Gives the widget at once when the wrapper exists, and the passed function is then not stored.
// Otherwise it returns null and keeps the function in the tip data, where the wrapper made later
// can find it.
QWidget* KOperationTipProxy::requestWidget(std::function<void(QWidget*)> widgetFunction)
{
    d->needVisible = true;
    if (d->wrapper)
        return d->wrapper->widget();
    d->tipData->widgetFunction = std::move(widgetFunction);
    QMetaObject::invokeMethod(this, &KOperationTipProxy::requestNorvaneData, Qt::QueuedConnection);
    return nullptr;
}

void KOperationTipProxy::requestNorvaneData()
{
    if (!d->tipData) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kRequestFunction, "rawData is null");
        return;
    }
    const oppanel::TipInfo& info = d->tipData->tipInfo;
    const QString code = info.key;
    if (code.isEmpty()) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, kRequestFunction, "channel code is empty");
        oppanel::answerTip(d->tipData, oppanel::TipResultEmptyKey);
        return;
    }
    if (d->prequest) {
        if (const std::optional<oppanel::PrequestEntry> entry = d->prequest->cachedConfig(code)) {
            // A cached object takes the same path as a remote answer. On a first request no timer
            // exists yet, so the check for late answers lets it through.
            getNorvaneDataResponse(NorVaneStatus::Success, {entry->object});
            if (entry->policy == oppanel::RemoveAfterFirstUse)
                d->prequest->removeCache(code);
            LogLine(KxLoggerLite::Info(), AMBREL_TAG, kRequestFunction,
                    QStringLiteral("%1 use prequest cache").arg(code));
            return;
        }
        // A value of 0 limits the request to prefetched configurations. This is tested only while
        // a prefetch object exists; without one the remote request goes out regardless.
        if (info.requestWhenNoCache == 0) {
            oppanel::answerTip(d->tipData, oppanel::TipResultNotPrefetched);
            return;
        }
    }

    NorVaneRequestInfo request;
    request.code = code;
    request.source = QLatin1String(kSource);
    request.receiver = this;
    request.callback = [this](NorVaneStatus status, const QList<QJsonObject>& objects) {
        getNorvaneDataResponse(status, objects);
    };
    request.noCache = info.noCache;
    request.needRetry = false;
    // The same limit is given to the request and to the timer below, so the tip fails in time even
    // if the request never calls back.
    request.timeout = requestTimeout();
    request.filter = info.filter;
    request.extra = {{QLatin1String(kPaySourceKey), info.reportParams.csource}};

    // The timer runs before the request goes out, so even an answer given
    // inside the call finds it running.
    if (!d->timer) {
        // One timer is made and then reused. Once it has fired it is inactive, and that marks a
        // later answer as late.
        d->timer = new QTimer(this);
        d->timer->setSingleShot(true);
        connect(d->timer, &QTimer::timeout, this, [this] { handleFailure(oppanel::TipResultNetworkError); });
    }
    d->timer->setInterval(requestTimeout());
    d->timer->start();
    Ambrel::getNorVaneConfigAsyncV2(request);
}

void KOperationTipProxy::getNorvaneDataResponse(NorVaneStatus status, const QList<QJsonObject>& objects)
{
    // An inactive timer means the request has timed out or its answer was already taken, so a
    // second call is dropped. Stopping the timer keeps the timeout from ending a tip that is being
    // shown.
    if (d->timer) {
        if (!d->timer->isActive()) {
            LogLine(KxLoggerLite::Info(), AMBREL_TAG, kResponseFunction, "late norvane answer dropped")
                .addPair("norvane_status", QString::number(static_cast<int>(status)));
            return;
        }
        d->timer->stop();
    }
    if (d->tipData && oppanel::tipEnded(d->tipData)) {
        LogLine(KxLoggerLite::Info(), AMBREL_TAG, kResponseFunction,
                "tip already answered, norvane answer dropped");
        return;
    }
    if (!d->needVisible || d->wrapper) {
        LogLine(KxLoggerLite::Warning(), AMBREL_TAG, kResponseFunction,
                QStringLiteral("not need to show tip continue, needvisible=%1, tipWrapper %2")
                    .arg(d->needVisible ? QStringLiteral("true") : QStringLiteral("false"),
                         d->wrapper ? QStringLiteral("not null") : QStringLiteral("is null")));
        // A tip on screen keeps its own result; only a tip nobody wants ends here.
        if (!d->wrapper)
            handleFailure(oppanel::TipResultGeneric);
        return;
    }
    if (!d->tipData) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction, "rawdata is null");
        handleFailure(oppanel::TipResultGeneric);
        return;
    }
    if (status != NorVaneStatus::Success) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction,
                QStringLiteral("invalid norvane config, norvane_status = %1").arg(static_cast<int>(status)));
        handleFailure(oppanel::TipResultNetworkError);
        return;
    }
    // Only the first object counts, as the request named a single code. An empty list and an empty
    // object fail alike.
    const QJsonObject config = objects.isEmpty() ? QJsonObject() : objects.first();
    if (config.isEmpty()) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction, "norvane response data is empty");
        handleFailure(oppanel::TipResultInvalidConfig);
        return;
    }
    // Has to come before createTipWrapper, which chooses the class by the type in this
    // configuration.
    d->tipData->config = NorvaneTipConfig::fromJson(config);

    KOperationTipWrapper* wrapper = d->createTipWrapper(this);
    if (!wrapper) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction, "create tip wrapper failed");
        handleFailure(oppanel::TipResultWrapperFailed);
        return;
    }
    // Tested before the wrapper is stored, so a tip over its limit never becomes the current one.
    // Its failure code also keeps handleFailure from opening a default panel.
    if (wrapper->isFrequencyLimited()) {
        LogLine(KxLoggerLite::Info(), AMBREL_TAG, kResponseFunction, "Attempt limit exceeded");
        wrapper->deleteLater();
        handleFailure(oppanel::TipResultFrequencyLimited);
        return;
    }
    // Stored before the update and the show, so a close or isVisible call made while they run
    // reaches this wrapper.
    d->wrapper = wrapper;
    // A refusing wrapper, or its widget, has ended the tip already.
    if (!wrapper->updateWithConfig(d->tipData->config.config))
        return;
    // A failed show is answered with the wrapper's own code and does not pass through
    // handleFailure, so no default panel follows.
    if (!wrapper->show())
        oppanel::answerTip(d->tipData, wrapper->resultCode());
}

void KOperationTipProxy::handleFailure(int code)
{
    // A timeout and a failed answer can both lead here; the first one ends the tip and the other
    // has no effect.
    if (oppanel::tipEnded(d->tipData))
        return;
    const oppanel::TipInfo& info = d->tipData->tipInfo;
    // The default panel stands in for a tip that was wanted; a tip its caller
    // closed shows nothing.
    const bool fallback = code != oppanel::TipResultFrequencyLimited && d->needVisible &&
                          !info.defaultPanel.title.isEmpty() && !info.defaultPanel.explain.isEmpty();
    // For example, a network error on a wanted tip with title and explanation opens the default
    // panel. The same error after a close, or with an empty explanation, is answered with its
    // code.
    if (!fallback) {
        oppanel::answerTip(d->tipData, code);
        return;
    }
    LogLine(KxLoggerLite::Info(), AMBREL_TAG, "KOperationTipProxy::handleFailure",
            "tip failed, the default panel answers it.")
        .addPair("channelCode", info.key)
        .addPair("opResult", QString::number(code));
    // The default panel answers the request from here on, whatever its show gives.
    oppanel::handOverTip(d->tipData);
    // The panel is a child of the request's host widget, not of this proxy, so it can stay open
    // after the proxy is gone.
    auto* panel = new KOperationDefaultPanelProxy(info, info.parent.data());
    panel->show(info.defaultPanel);
}

oppanel::TipDataPtr KOperationTipProxy::tipData() const
{
    return d->tipData;
}

// Null before a configuration has arrived and again after close, so callers have to test it.
KOperationTipWrapper* KOperationTipProxy::wrapper() const
{
    return d->wrapper.data();
}

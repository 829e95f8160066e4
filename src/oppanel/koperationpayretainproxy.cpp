#include "oppanel/koperationpayretainproxy.h"

#include "ambrel/ioperationtipproxy.h"
#include "core/logline.h"
#include "oppanel/tessaromgr.h"
#include "oppanel/tipanswer.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QPointer>

namespace {

// The closed dialog's own result, reported once the questionnaire is over.
constexpr int kClosedResult = 2;

} // namespace

class KOperationPayRetainProxy::Data
{
public:
    // The one way the closed tip is reported: once, on a later turn, even
    // when the proxy is being destroyed.
    void reportClosedTip();

    AnswerOnce<int> closedTip; // taken over from the closed tip while the questionnaire runs
};

void KOperationPayRetainProxy::Data::reportClosedTip()
{
    // Never inside the questionnaire's own answer or a parent's destruction:
    // the requester may be the widget that is going away.
    if (closedTip.isOpen())
        closedTip.finishLater(kClosedResult);
}

KOperationPayRetainProxy::KOperationPayRetainProxy(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Data>())
{}

KOperationPayRetainProxy::~KOperationPayRetainProxy()
{
    // Dying before the questionnaire ended (its parent widget went): the
    // closed tip still gets its result.
    d->reportClosedTip();
}

bool KOperationPayRetainProxy::isRetainRequest(const oppanel::TipInfo& info)
{
    return qobject_cast<KOperationPayRetainProxy*>(info.receiver.data()) != nullptr;
}

bool KOperationPayRetainProxy::show(const oppanel::TipDataPtr& tipData)
{
    if (!tipData || tipData->config.payRetainCode.isEmpty()) {
        deleteLater();
        return false;
    }
    if (isRetainRequest(tipData->tipInfo)) {
        // Remote configuration could otherwise reopen the questionnaire on every close.
        AMBREL_LOG(Info, "a questionnaire starts no questionnaire of its own.")
            .addPair("channelCode", tipData->tipInfo.key)
            .addPair("pay_retain_code", tipData->config.payRetainCode);
        deleteLater();
        return false;
    }
    oppanel::IOperationTipProxy* proxy = nullptr;
    if (oppanel::TessaroMgr* manager = oppanel::TessaroMgr::existing())
        manager->createTipProxy(this, &proxy);
    if (!proxy) {
        deleteLater();
        return false;
    }
    d->closedTip = oppanel::takeOverTip(tipData, "KOperationPayRetainProxy::reportClosedTip");

    const oppanel::TipInfo& closed = tipData->tipInfo;
    oppanel::TipInfo info;
    info.key = tipData->config.payRetainCode;
    info.type = oppanel::TipTypeToast;
    info.src = closed.src;
    info.appid = closed.appid;
    info.funcName = closed.funcName;
    info.reportParams = closed.reportParams;
    info.filter = closed.filter;
    info.params = closed.params;
    info.parent = closed.parent;
    info.receiver = this;
    // Called only while this proxy lives (the receiver guards it).
    info.callback = [this](const QString&, int) {
        d->reportClosedTip();
        deleteLater(); // the questionnaire's proxy goes with it
    };
    proxy->setTipInfo(info);
    proxy->show();
    AMBREL_LOG(Info, "pay retain questionnaire requested.")
        .addPair("channelCode", closed.key)
        .addPair("pay_retain_code", info.key);
    return true;
}

#include "webbridge/knorvaneinsufficientcallback.h"

#include "webbridge/kjsonvalue.h"

#include "vmolite/web/ijscore.h"
#include "vmolite/web/ijsonvalue.h"
#include "win/comptr.h"

#include <atomic>

namespace {

const QString kCodeKey = QStringLiteral("code");
const QString kErrorKey = QStringLiteral("errormsg");
const QString kResultKey = QStringLiteral("result");
const char kRefused[] = "request refused";
constexpr int kCallFlag = 1;

const char kAnswerName[] = "KNorvaneInsufficientCallback::finish";

std::atomic<int> g_live{0};

// Registers the pointer type under its name during static initialization, before any callback is
// created at run time.
const int g_registered = qRegisterMetaType<KNorvaneInsufficientCallback*>("KNorvaneInsufficientCallback*");

void answerPage(const JsCallerContext& context, const KJSVariant& function, bool code,
                const QString& errormsg, int result)
{
    win::ComPtr<IJSONValue> value;
    if (FAILED(KJSONValue::create(value.put())) || !value)
        return;
    value->setBool(kCodeKey, code);
    value->setString(kErrorKey, errormsg);
    value->setInt(kResultKey, result);
    KJSVariant argument;
    argument.setUnknown(value.get());
    IJSCore* core = vmolite::GetVMOJSCore();
    IJsFunctionCaller* caller = core ? core->functionCaller() : nullptr;
    if (caller)
        caller->call(function, context, KJSVariantList{argument}, kCallFlag);
}

} // namespace

KNorvaneInsufficientCallback::KNorvaneInsufficientCallback(const JsCallerContext& context,
                                                           const KJSVariant& function)
    : m_answer(
          kAnswerName,
          [context, function](bool code, const QString& errormsg, int result) {
              answerPage(context, function, code, errormsg, result);
          },
          this)
{
    Q_UNUSED(g_registered)
    ++g_live;
    m_answer.deleteWhenEnded(this);
}

KNorvaneInsufficientCallback::~KNorvaneInsufficientCallback()
{
    --g_live;
}

int KNorvaneInsufficientCallback::liveCount()
{
    return g_live.load();
}

void KNorvaneInsufficientCallback::jsCallback(int result)
{
    m_answer.finish(true, QString(), result);
}

void KNorvaneInsufficientCallback::refuse()
{
    m_answer.finishLater(false, QLatin1String(kRefused), 0);
}

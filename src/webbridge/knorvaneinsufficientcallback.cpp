/*
 * Delivers one result object to a page's function. jsCallback() and refuse() both end in answer(),
 * which lets only the first of them through, builds the JSON value, calls the function in the
 * stored caller context and schedules the object's deletion. An object that is never answered does
 * not delete itself.
 */
#include "webbridge/knorvaneinsufficientcallback.h"

#include "core/logline.h"
#include "webbridge/kjsonvalue.h"

#include "vmolite/ijscore.h"
#include "vmolite/ijsonvalue.h"
#include "vmolite/kxloggerlite.h"
#include "win/comptr.h"

#include <atomic>

namespace {

const QString kCodeKey = QStringLiteral("code");
const QString kErrorKey = QStringLiteral("errormsg");
const QString kResultKey = QStringLiteral("result");
const char kRefused[] = "request refused";
constexpr int kCallFlag = 1;

std::atomic<int> g_live{0};

// Registers the pointer type under its name during static initialization, before any callback is
// created at run time.
const int g_registered = qRegisterMetaType<KNorvaneInsufficientCallback*>("KNorvaneInsufficientCallback*");

} // namespace

KNorvaneInsufficientCallback::KNorvaneInsufficientCallback(const JsCallerContext& context,
                                                           const KJSVariant& function)
    : m_context(context)
    , m_function(function)
{
    Q_UNUSED(g_registered)
    ++g_live;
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
    answer(true, QString(), result);
}

void KNorvaneInsufficientCallback::refuse()
{
    answer(false, QLatin1String(kRefused), 0);
}

void KNorvaneInsufficientCallback::answer(bool code, const QString& errormsg, int result)
{
    if (m_answered) {
        AMBREL_LOG(Warning, "second answer dropped");
        return;
    }
    // Set before the page's function runs, so an answer made from inside that call is dropped too.
    m_answered = true;
    // Deletion waits for the event loop, so the members stay usable below and the early return
    // needs no cleanup of its own.
    deleteLater();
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
    // Without a core or a caller the page hears nothing, yet the answer still counts as given.
    if (caller)
        caller->call(m_function, m_context, KJSVariantList{argument}, kCallFlag);
    // Lets go of the page's function now instead of at the deferred deletion.
    m_function = KJSVariant();
}

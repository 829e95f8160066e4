/*
 * Serves the calls web pages make on the module's JavaScript object. The factory registers one
 * static instance with the core, and the method table maps page names to static functions that
 * unpack the arguments, refuse a bad call with a text in `error` and pass the rest to the service,
 * the manager or the handler. Where a method has an answer for the page, it travels separately,
 * through the function or callback the page passed, so S_OK only says that the call was taken. Two
 * of the dialog methods also need a dialog turn for the calling page and are refused without one.
 */
#include "webbridge/kjobjnorvane.h"

#include "core/ambrelmgr.h"
#include "core/answeronce.h"
#include "core/logline.h"
#include "webbridge/kjobjnorvanehandler.h"
#include "webbridge/kjsonvalue.h"
#include "webbridge/kjspageargs.h"
#include "webbridge/kjspagedialogturn.h"
#include "webbridge/knorvaneinsufficientcallback.h"
#include "webbridge/norvaneservicehelper.h"

#include "ambrel/iknorvaneservice.h"
#include "vmolite/facades/ambrelfacade.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QPointer>
#include <QString>

namespace {

// Flags every factory call sets.
constexpr std::uint32_t kFactoryFlags = 3;

// Compared by text with the names in the method table. If the table entry is renamed, this has to
// follow, or the method is registered with one rest parameter instead of two.
const char16_t kTwoRestMethod[] = u"getInsufficientNorVaneConfig";

const QString kInvalidParams = QStringLiteral("invalid params");
const QString kEmptyJson = QStringLiteral("empty Json");
const QString kNoCallback = QStringLiteral("no callback");
const QString kNoAdCode = QStringLiteral("no adCode");
const QString kNoService = QStringLiteral("get norvane service failed");
const QString kEmptyToken = QStringLiteral("empty token");
const QString kEmptyPlatform = QStringLiteral("platform token");
const QString kReportFail = QStringLiteral("report fail");
// The page has an information dialog pending or open.
const QString kDialogRefused = QStringLiteral("request refused");

const QString kCodeKey = QStringLiteral("adCode");
const QString kSourceKey = QStringLiteral("from");
const QString kFiltersKey = QStringLiteral("filters");
const QString kExtraParamsKey = QStringLiteral("extraParams");
const QString kTokenKey = QStringLiteral("token");
const QString kPlatformKey = QStringLiteral("platform");
const QString kExtraJsonKey = QStringLiteral("extraJsonData");
const QString kExtraDataKey = QStringLiteral("extraData");
const QString kNoCacheKey = QStringLiteral("noCache");
const QString kTimeoutKey = QStringLiteral("timeOut");
const QString kFilterKey = QStringLiteral("filter");
const QString kNeedRetryKey = QStringLiteral("needRetry");
const QString kCallBackObjectKey = QStringLiteral("callBackObject");
const QString kCallBackFuncKey = QStringLiteral("callBackFunc");
const char kJsCallback[] = "jsCallback";
const char kAINoticeAnswerName[] = "KJObjNorVane::checkAIPrivilegeForbid::answer";

// Lets a check refuse in one statement, `return fail(error, text)`. With a null `error` the text
// is lost but the call still fails.
HRESULT fail(KJSVariant* error, const QString& text)
{
    if (error)
        error->setString(text);
    return E_FAIL;
}

std::uint64_t argCount(const JsArgs* args)
{
    // A null list and a list without items both count as 0, so a comparison with the count also
    // covers the null checks needed before `items[i]` is read.
    return args && args->items ? args->count : 0;
}

void writeEntry(const char* name)
{
    KxLoggerLite::writeInfo(AMBREL_TAG, QString::fromLatin1(name).toStdWString().c_str());
}

// The argument as text; empty when it is none.
QString textArg(KJSVariant& arg)
{
    // Null from asString marks an argument that is no text; text() is asked only after that test.
    const OLECHAR* text = arg.asString();
    return text ? arg.text() : QString();
}

// The parameters object the page passes first; false when there is none.
bool firstParams(JsArgs* args, QVariantMap* params)
{
    return argCount(args) >= 1 && KJSPageArgs::readObject(args->items[0], params);
}

// The parameters object of a method that logs its entry and needs at least one
// argument: the entry is logged, then the count and the object are checked.
HRESULT loggedParams(const char* name, JsArgs* args, KJSVariant* error, QVariantMap* params)
{
    // Logged ahead of the checks, so a refused call leaves its trace too.
    writeEntry(name);
    // A missing argument and an unreadable one get different texts: a call without arguments hears
    // `invalid params`, one whose first argument is no object hears `empty Json`.
    if (argCount(args) < 1)
        return fail(error, kInvalidParams);
    if (!firstParams(args, params))
        return fail(error, kEmptyJson);
    return S_OK;
}

// The two arguments of a call the page hears back through a function: the
// parameters object and the function. S_OK, or the failure the page is told.
HRESULT paramsAndFunction(JsArgs* args, KJSVariant* error, QVariantMap* params,
                          win::ComPtr<IJSFunction>* function)
{
    // Exactly two are accepted: a third argument refuses the call just as a missing one does.
    if (argCount(args) != 2)
        return fail(error, kInvalidParams);
    if (!firstParams(args, params))
        return fail(error, kEmptyJson);
    *function = KJSPageArgs::function(args->items[1]);
    // Without a function the answer would have nowhere to go, so the call is refused before a
    // request starts.
    if (!*function)
        return fail(error, kNoCallback);
    return S_OK;
}

// The page's object as a JSON object, as a round trip through JSON text makes it.
QJsonObject jsonObjectOf(const QVariantMap& map)
{
    // The parsed copy holds JSON types alone, whatever Qt types the map carried. An empty map
    // gives an empty object.
    const QByteArray text = QJsonDocument::fromVariant(map).toJson();
    return QJsonDocument::fromJson(text).object();
}

// The service and the code a collect call names first.
struct CollectTarget
{
    // Starts as a failure, so the early return for a missing object needs no assignment.
    HRESULT result = E_FAIL;
    IKNorvaneService* service = nullptr;
    QString code;
};

// Fails the call when the object, the service or the code is missing.
CollectTarget collectTarget(IJSExtentionObject* object, JsArgs* args, KJSVariant* error)
{
    CollectTarget target;
    if (!object)
        return target;
    // The service is looked for before the code is read: a call that lacks both is told about the
    // service.
    target.service = Ambrel::GetNorvaneService();
    if (!target.service) {
        target.result = fail(error, kNoService);
        return target;
    }
    target.code = argCount(args) >= 1 ? textArg(args->items[0]) : QString();
    if (target.code.isEmpty()) {
        target.result = fail(error, kInvalidParams);
        return target;
    }
    target.result = S_OK;
    return target;
}

// The parameters object at `index`; empty when the page passed none.
QVariantMap collectParams(JsArgs* args, std::uint64_t index)
{
    QVariantMap params;
    // These parameters are optional, so the result of reading them is not checked and an
    // unreadable object does not stop the call. With two arguments and `index` 2 the test 2 > 2
    // fails and the map stays empty.
    if (argCount(args) > index)
        KJSPageArgs::readObject(args->items[index], &params);
    return params;
}

} // namespace

// The page methods, in registration order.
const KJObjNorVane::Method KJObjNorVane::s_methods[] = {
    {u"get", &KJObjNorVane::get},
    {u"showCollect", &KJObjNorVane::showCollect},
    {u"clickCollect", &KJObjNorVane::clickCollect},
    {u"getNorVaneConfigAsync", &KJObjNorVane::getNorVaneConfigAsync},
    {u"openNorVaneInfoDialog", &KJObjNorVane::openNorVaneInfoDialog},
    {u"createNorVaneInfoDialog", &KJObjNorVane::createNorVaneInfoDialog},
    {u"getInsufficientNorVaneConfig", &KJObjNorVane::getInsufficientNorVaneConfig},
    {u"checkAIPrivilegeForbid", &KJObjNorVane::checkAIPrivilegeForbid},
    {u"reportTaskCenterInfo", &KJObjNorVane::reportTaskCenterInfo},
};

namespace {

// registerMembers hands out pointers to these arrays, which stay valid because they are static.
// The count it passes beside them, 1 or 2, has to match their lengths.
const JsParamDesc kOneRest[] = {{VT_VARIANT, JsParamRest, nullptr, 0}};
const JsParamDesc kTwoRest[] = {{VT_VARIANT, JsParamRest, nullptr, 0}, {VT_VARIANT, JsParamRest, nullptr, 0}};

} // namespace

KJObjNorVane::KJObjNorVane()
    : KJCExtendJsEventObj<KJObjNorVane>(1) // the module's own reference, never released
{}

KJObjNorVane::~KJObjNorVane() = default;

KJObjNorVane& KJObjNorVane::instance()
{
    // A static object must not be deleted by Release. Its count starts at 1, so matched AddRef and
    // Release calls do not bring it to zero, where Release would delete it.
    static KJObjNorVane object;
    // With each reset of the knobs: no event manager, no context, as in a process
    // that has not met a core yet (the class's registration goes with its own).
    static const platform::tuning::ResetHook forget([] {
        // The flags are left alone here, since the factory sets them on each call.
        object.forgetEventManager();
        object.setContext(nullptr);
    });
    return object;
}

HRESULT KJObjNorVane::factory(void* a0, void* a1)
{
    KJObjNorVane& object = instance();
    object.setFlags(kFactoryFlags);
    object.AddRef(); // handed to the core with the registration
    IJSCore* core = vmolite::GetVMOJSCore();
    IJsClassRegistry* registry = core ? core->registry() : nullptr;
    // No registry took the object over, so the reference added above is given back. On a first
    // call the count goes 1, 2, 1.
    if (!registry) {
        object.Release();
        return E_FAIL;
    }
    registry->registerObject(&object, a0, a1, 0);
    return S_OK;
}

void KJObjNorVane::registerMembers(IJsClassRegistry* registry, JsRegRecord* record)
{
    for (const Method& method : s_methods) {
        // Building a string makes this a comparison of characters; comparing the two pointers
        // would compare addresses.
        const bool twoRest = std::u16string(method.name) == kTwoRestMethod;
        // The function registered here is what invokeMethod later finds under the name and runs,
        // with the extension object as its first argument.
        registry->addMethod(record, method.name, 0, 0, VT_UNKNOWN, method.function, twoRest ? 2 : 1,
                            twoRest ? kTwoRest : kOneRest);
    }
    registerEventMethods(registry, record);
}

HRESULT KJObjNorVane::openNorVaneInfoDialog(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args,
                                            VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    if (!firstParams(args, &params))
        return fail(error, kEmptyJson);
    const QJsonObject configuration = jsonObjectOf(params);
    // An absent entry, or one that is no object, gives an empty map.
    const QVariantMap extra = configuration.value(kExtraDataKey).toObject().toVariantMap();
    // Queued, so the page's call returns before the jump is followed. Qt copies the arguments for
    // the later call and finds the method by its name and parameter types at run time: a rename or
    // a changed signature still compiles, but the call then no longer reaches it.
    QMetaObject::invokeMethod(KJObjNorVaneHandler::instance(), "afterClickNorVaneInfoDialog",
                              Qt::QueuedConnection, Q_ARG(QJsonObject, configuration),
                              Q_ARG(const QVariantMap&, extra));
    return S_OK;
}

HRESULT KJObjNorVane::createNorVaneInfoDialog(IJSExtentionObject* object, const JsCallerContext* context,
                                              JsArgs* args, VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    if (!firstParams(args, &params))
        return fail(error, kEmptyJson);
    const KJSPageDialogTurn::Handle turn = KJSPageDialogTurn::take(context ? *context : kNoParticularCaller);
    if (!turn)
        return fail(error, kDialogRefused);
    // The dialog runs modally inside the call: the page's turn goes back once it returned.
    KJObjNorVaneHandler* handler = KJObjNorVaneHandler::instance();
    // The lambda holds its own copy of the handle, which keeps the turn beyond the end of this
    // method. The copy goes with the queued call: after the dialog returned, or without it having
    // run if the handler is destroyed first, since Qt then drops calls still pending for it.
    QMetaObject::invokeMethod(
        handler,
        [handler, configuration = jsonObjectOf(params), turn] {
            handler->createNorVaneInfoDialog(configuration);
        },
        Qt::QueuedConnection);
    return S_OK;
}

HRESULT KJObjNorVane::getInsufficientNorVaneConfig(IJSExtentionObject* object, const JsCallerContext* context,
                                                   JsArgs* args, VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    const HRESULT read = loggedParams("KJObjNorVane::getInsufficientNorVaneConfig", args, error, &params);
    if (FAILED(read))
        return read;
    const QString code = KJSPageArgs::string(params, kCodeKey);
    const QString source = KJSPageArgs::string(params, kSourceKey);
    const bool noCache = KJSPageArgs::boolean(params, kNoCacheKey, false);
    // Set to 0 beforehand because the result of the read is not checked: a page may leave the
    // timeout out, and the request is made all the same.
    int timeout = 0;
    KJSPageArgs::wholeNumber(params, kTimeoutKey, &timeout);
    const QVariantMap filter = KJSPageArgs::object(params, kFilterKey);
    QVariantMap extra = KJSPageArgs::object(params, kExtraDataKey);
    // Retrying is the default and has to be switched off by the page, while bypassing the cache
    // has to be switched on.
    const bool needRetry = KJSPageArgs::boolean(params, kNeedRetryKey, true);
    // Taken once the parameters are read but before a callback is created, so a refused page
    // leaves no callback object behind.
    KJSPageDialogTurn::Handle turn = KJSPageDialogTurn::take(context ? *context : kNoParticularCaller);
    if (!turn)
        return fail(error, kDialogRefused);
    // Only the module places a callback: a page's own entries would name any object and slot.
    extra.remove(kCallBackObjectKey);
    extra.remove(kCallBackFuncKey);
    // The pointer turns null if the callback is deleted while the request is being made; the
    // refusal further down is then skipped instead of reaching a dead object.
    QPointer<KNorvaneInsufficientCallback> callback;
    if (argCount(args) >= 2) {
        callback = new KNorvaneInsufficientCallback(context ? *context : kNoParticularCaller, args->items[1]);
        // The handler gets the callback as an object pointer and a slot name inside `extra`, and
        // calls that slot with the dialog's result. The entries are inserted after the removal
        // above, so what it finds there was placed by this method. Without a second argument
        // neither is present and no slot is called.
        extra.insert(kCallBackObjectKey, QVariant::fromValue(callback.data()));
        extra.insert(kCallBackFuncKey, QLatin1String(kJsCallback));
    }
    const bool accepted = KJObjNorVaneHandler::instance()->getInsufficientNorVaneConfig(
        code, source, extra, noCache, timeout, filter, needRetry, std::move(turn));
    // A refused request still answers the page once, on a later turn.
    if (!accepted && callback)
        callback->refuse();
    return S_OK;
}

HRESULT KJObjNorVane::checkAIPrivilegeForbid(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args,
                                             VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    writeEntry("KJObjNorVane::checkAIPrivilegeForbid");
    QVariantMap params;
    win::ComPtr<IJSFunction> function;
    const HRESULT read = paramsAndFunction(args, error, &params, &function);
    if (FAILED(read))
        return read;
    // The reference to the page function moves into the answer and lives as long as the answer's
    // copies do, which is beyond the end of this method.
    const AnswerOnce<bool> pageAnswer(kAINoticeAnswerName, [page = std::move(function)](bool bContinue) {
        win::ComPtr<IJSONValue> answer;
        if (FAILED(KJSONValue::create(answer.put())) || !answer)
            return;
        // The page receives an object such as {continue: true}, not a bare boolean.
        answer->setBool(QStringLiteral("continue"), bContinue);
        KJSVariant argument;
        argument.setUnknown(answer.get());
        page->call(KJSVariantList{argument});
    });
    // The lambda copies `pageAnswer`, so the notice can answer after this method has returned.
    KJObjNorVaneHandler::instance()->checkAIPrivilegeForbid(
        params, [pageAnswer](bool bContinue) { pageAnswer.finish(bContinue); });
    return S_OK;
}

HRESULT KJObjNorVane::get(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args, VARIANT*,
                          KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    win::ComPtr<IJSFunction> function;
    const HRESULT read = paramsAndFunction(args, error, &params, &function);
    if (FAILED(read))
        return read;
    const QStringList codes = KJSPageArgs::codes(KJSPageArgs::string(params, kCodeKey));
    // A text that yields no code is refused in the same way as a missing one.
    if (codes.isEmpty())
        return fail(error, kNoAdCode);
    // Looked up after the arguments, so a page hears about its own mistake before it hears about a
    // missing service.
    IKNorvaneService* service = Ambrel::GetNorvaneService();
    if (!service)
        return fail(error, kNoService);

    NorvaneServiceParams serviceParams;
    serviceParams.filters = KJSPageArgs::stringMap(KJSPageArgs::object(params, kFiltersKey));
    serviceParams.extraParams = KJSPageArgs::stringMap(KJSPageArgs::object(params, kExtraParamsKey));
    auto* helper = new NorvaneServiceHelper(std::move(function)); // deletes itself once it answered
    const NorvaneServiceCallback callback(helper, &NorvaneServiceHelper::onNorvaneData);
    // Opened before the request and kept until the method returns, so it spans both an answer
    // given inside GetConfigAsync and the refusal below.
    const AnswerStartScope starting = helper->startScope();
    if (!service->GetConfigAsync(codes, KJSPageArgs::string(params, kSourceKey), serviceParams, callback)) {
        AMBREL_LOG(Warning, "the service refused the request").addPair("codes", codes.join(QLatin1Char(',')));
        // The refusal is answered through the helper, which holds the page function by now. The
        // method therefore still returns S_OK; a failure code would tell the page a second time.
        helper->refuse();
    }
    return S_OK;
}

HRESULT KJObjNorVane::showCollect(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args, VARIANT*,
                                  KJSVariant* error)
{
    const CollectTarget target = collectTarget(object, args, error);
    if (FAILED(target.result))
        return target.result;
    // The page passes the code first and may add the parameters second, at index 1.
    target.service->ShowCollect(target.code, KJSPageArgs::stringMap(collectParams(args, 1)));
    return S_OK;
}

HRESULT KJObjNorVane::clickCollect(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args, VARIANT*,
                                   KJSVariant* error)
{
    const CollectTarget target = collectTarget(object, args, error);
    if (FAILED(target.result))
        return target.result;
    // The button is optional and is sent as empty text when it is missing or no text. The
    // parameters follow it at index 2, so a call with a code and a button alone sends an empty
    // map.
    const QString button = argCount(args) >= 2 ? textArg(args->items[1]) : QString();
    target.service->ClickCollect(target.code, button, KJSPageArgs::stringMap(collectParams(args, 2)));
    return S_OK;
}

HRESULT KJObjNorVane::getNorVaneConfigAsync(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args,
                                            VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    win::ComPtr<IJSFunction> function;
    const HRESULT read = paramsAndFunction(args, error, &params, &function);
    if (FAILED(read))
        return read;
    // The codes are only tested here and then discarded: the handler gets the whole parameters
    // object and reads the code from it again.
    if (KJSPageArgs::codes(KJSPageArgs::string(params, kCodeKey)).isEmpty())
        return fail(error, kNoAdCode);
    KJObjNorVaneHandler::instance()->getNorVaneConfigAsync(params, std::move(function));
    return S_OK;
}

HRESULT KJObjNorVane::reportTaskCenterInfo(IJSExtentionObject* object, const JsCallerContext*, JsArgs* args,
                                           VARIANT*, KJSVariant* error)
{
    if (!object)
        return E_FAIL;
    QVariantMap params;
    const HRESULT read = loggedParams("KJObjNorVane::reportTaskCenterInfo", args, error, &params);
    if (FAILED(read))
        return read;
    const QString token = KJSPageArgs::string(params, kTokenKey);
    if (token.isEmpty())
        return fail(error, kEmptyToken);
    const QString platform = KJSPageArgs::string(params, kPlatformKey);
    if (platform.isEmpty())
        return fail(error, kEmptyPlatform);
    const QVariantMap extra = KJSPageArgs::object(params, kExtraJsonKey);
    // An absent or empty object is sent as no bytes at all, not as the text `{}`.
    const QByteArray extraText =
        extra.isEmpty() ? QByteArray() : QJsonDocument(QJsonObject::fromVariantMap(extra)).toJson();
    // This method has no page function, so a refused report becomes the failure of the call
    // itself.
    if (!AmbrelMgr::instance()->reportTaskCenterInfo(token, platform, extraText))
        return fail(error, kReportFail);
    return S_OK;
}

#include "webbridge/kjobjnorvanehandler.h"

#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "webbridge/kjspageargs.h"
#include "webbridge/norvaneconfigcompletion.h"

#include "vmolite/kxloggerlite.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace {

const QString kCodeKey = QStringLiteral("adCode");
const QString kSourceKey = QStringLiteral("from");
const QString kFilterKey = QStringLiteral("filter");
const QString kPaySourceKey = QStringLiteral("pay_source");
const QString kNoCacheKey = QStringLiteral("noCache");
const QString kTimeoutKey = QStringLiteral("timeOut");
const QString kNeedRetryKey = QStringLiteral("needRetry");

KJObjNorVaneHandler* g_instance = nullptr;

} // namespace

KJObjNorVaneHandler::KJObjNorVaneHandler() = default;

KJObjNorVaneHandler::~KJObjNorVaneHandler()
{
    if (g_instance == this)
        g_instance = nullptr;
}

KJObjNorVaneHandler* KJObjNorVaneHandler::instance()
{
    if (!g_instance) {
        g_instance = new KJObjNorVaneHandler;
        if (QCoreApplication* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, g_instance, &KJObjNorVaneHandler::destroy);
    }
    return g_instance;
}

void KJObjNorVaneHandler::destroy()
{
    KJObjNorVaneHandler* handler = g_instance;
    g_instance = nullptr;
    delete handler;
}

NorVaneRequestInfo KJObjNorVaneHandler::requestFor(const QVariantMap& params)
{
    NorVaneRequestInfo request;
    request.code = KJSPageArgs::string(params, kCodeKey);
    request.source = KJSPageArgs::string(params, kSourceKey);
    request.filter = KJSPageArgs::object(params, kFilterKey);
    // Nothing else of the page reaches the request's top-level fields.
    const QString paySource = KJSPageArgs::string(params, kPaySourceKey);
    if (!paySource.isEmpty())
        request.extra.insert(kPaySourceKey, paySource);
    request.noCache = KJSPageArgs::boolean(params, kNoCacheKey, false);
    int timeout = 0;
    if (KJSPageArgs::wholeNumber(params, kTimeoutKey, &timeout))
        request.timeout = timeout;
    request.needRetry = KJSPageArgs::boolean(params, kNeedRetryKey, true);
    return request;
}

void KJObjNorVaneHandler::getNorVaneConfigAsync(const QVariantMap& params, win::ComPtr<IJSFunction> function)
{
    const auto completion = std::make_shared<NorVaneConfigCompletion>(std::move(function));
    NorVaneRequestInfo request = requestFor(params);
    request.receiver = this;
    request.callback = [completion](NorVaneStatus status, const QList<QJsonObject>& objects) {
        completion->finish(int(status), objects);
    };
    if (AmbrelMgr::instance()->getNorVaneConfigAsync(request))
        return;
    AMBREL_LOG(Warning, "the older client refused the request").addPair("code", request.code);
    QTimer::singleShot(0, this, [completion] { completion->refuse(); });
}

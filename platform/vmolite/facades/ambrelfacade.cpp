#include "vmolite/facades/ambrelfacade.h"

#include "ambrel/ikhandlergetter.h"
#include "ambrel/iknorvanehandler.h"
#include "host/kplugin.h"
#include "host/kpluginmanager.h"
#include "qlx/libfilename.h"
#include "testing/facadetesting.h"
#include "vmolite/logging/kxloggerlite.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>

namespace Ambrel {

namespace {

const char kModuleName[] = "ambrel";
const char kHandlerGetterExport[] = "createHandlerGetter";
constexpr int kPluginPathFlag = 1;
constexpr int kLoadMode = 1;
constexpr int kLoadFlags = 0;

using CreateHandlerGetter = IKHandlerGetter* (*)();

QString moduleFile(const QString& folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return QString();
    const QString path = QDir(folder).filePath(qlx::getLibFileName(QLatin1String(kModuleName)));
    return QFileInfo::exists(path) ? path : QString();
}

IKNorvaneHandler* norvaneHandler()
{
    KPluginManager* plugins = KPluginManager::getInstance();
    if (!plugins)
        return nullptr;
    QString path;
    if (KPlugin* plugin = plugins->getPlugin(QLatin1String(kModuleName))) {
        if (plugin->load(kLoadMode, kLoadFlags) == KPlugin::Loaded)
            path = moduleFile(plugin->localPath());
    }
    if (path.isEmpty())
        path = moduleFile(plugins->pluginPath(QLatin1String(kModuleName), kPluginPathFlag));
    if (path.isEmpty())
        return nullptr;
    QLibrary library(path); // stays loaded
    auto create = reinterpret_cast<CreateHandlerGetter>(library.resolve(kHandlerGetterExport));
    IKHandlerGetter* getter = create ? create() : nullptr;
    return getter ? getter->getNorvaneHandler() : nullptr;
}

void warnUnreachable(const char* function)
{
    const std::wstring text = QStringLiteral("[%1] the module's Norvane handler is not reachable")
                                  .arg(QLatin1String(function))
                                  .toStdWString();
    KxLoggerLite::writeMsg(KxLoggerLite::Warning(), L"ambrel", text.c_str());
}

} // namespace

bool getNorVaneConfigAsyncV2(const NorVaneRequestInfo& request)
{
    IKNorvaneHandler* handler = norvaneHandler();
    if (!handler) {
        warnUnreachable("Ambrel::getNorVaneConfigAsyncV2");
        return false;
    }
    NorVaneRequestInfo forwarded = request;
    const QPointer<QObject> receiver = request.receiver;
    const NorVaneCallback callback = request.callback;
    forwarded.callback = [receiver, callback](NorVaneStatus status, const QList<QJsonObject>& objects) {
        if (!receiver || !callback)
            return;
        // Queued on the receiver: dropped when it dies first.
        QMetaObject::invokeMethod(
            receiver.data(),
            [receiver, callback, status, objects] {
                if (receiver)
                    callback(status, objects);
            },
            Qt::QueuedConnection);
    };
    return handler->getNorVaneConfigAsyncV2(forwarded);
}

void collectNorvaneShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                        const QString& altKey)
{
    if (IKNorvaneHandler* handler = norvaneHandler())
        handler->collectNorvaneShow(code, params, level, altKey);
    else
        warnUnreachable("Ambrel::collectNorvaneShow");
}

void collectNorvaneClicked(const QString& code, const QString& buttonName,
                           const QMap<QString, QString>& params, const QString& altKey)
{
    if (IKNorvaneHandler* handler = norvaneHandler())
        handler->collectNorvaneClicked(code, buttonName, params, altKey);
    else
        warnUnreachable("Ambrel::collectNorvaneClicked");
}

} // namespace Ambrel

namespace Ambrel {

IKNorvaneService* GetNorvaneService()
{
    if (IKNorvaneService* service = platform::testing::norvaneServiceOverride())
        return service;
    IKNorvaneHandler* handler = norvaneHandler();
    if (!handler) {
        warnUnreachable("Ambrel::GetNorvaneService");
        return nullptr;
    }
    return handler->GetNorvaneService();
}

} // namespace Ambrel

#include "core/ambrelmgr.h"

#include "core/accounthelpers.h"
#include "core/handlers/khandlergetter.h"
#include "core/logline.h"
#include "core/networkplugin.h"
#include "core/resources/kprivilegeiconmgr.h"
#include "core/resources/kprivilegepixmapmgr.h"
#include "core/resources/kprivilegetextmgr.h"
#include "core/resources/kvipmodeconfigmgr.h"
#include "core/taskcenterkey.h"
#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/norvaneservice/knorvaneserviceimp.h"
#include "opsconfig/norvaneservice/opdata.h"
#include "titlebar/ktitlebaruserwidget.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/sessions/kcontrollergetter.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/i18n.h"
#include "qlx/runtime.h"
#include "solvix/inetworkmanager.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/web/jsapiencryption.h"
#include "vmolite/widgets/kskin.h"
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QResource>
#include <QTranslator>
#include <QUrl>

namespace {

const char kResPackName[] = "ambrelpack";
const char kModuleName[] = "ambrel";
const char kResourceFilePattern[] = "mui/default/%1.data";
const char kThemeFolder[] = "mui/default/theme";
const char kIconFolderPattern[] = "%1/resource/icons/%2";
constexpr int kIconResourceType = 0;

const char kTaskCenterDomain[] = "personalact";
const char kTaskCenterPath[] = "/activity-tolvar/user/task_center/token_finish";
constexpr int kTaskCenterTimeoutMs = 10000;

// Null before the first instance() and again once destroy() has begun.
AmbrelMgr* g_instance = nullptr;

// The task centre's report address; empty without application, domain
// manager or a base address for the task centre.
QString taskCenterUrl()
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return QString();
    const QString base = domains->getDomainUrl(QLatin1String(kTaskCenterDomain));
    // An empty base would leave a relative address that reaches no server.
    if (base.isEmpty())
        return QString();
    return base + QLatin1String(kTaskCenterPath);
}

} // namespace

class AmbrelMgr::Private
{
public:
    QString modulePath;
    QString resPath;
    // Belongs to the application, not to the manager, so it is watched and may turn null.
    QPointer<KSkin> skin;
    // Kept so that a repeated init() does not connect the same signal twice.
    QMetaObject::Connection skinConnection;
    QPointer<QTranslator> translator; // installed; a child
    // Children of the manager, made on first use.
    KPrivilegeTextMgr* textMgr = nullptr;
    KPrivilegeIconMgr* iconMgr = nullptr;
    KVipModeConfigMgr* vipModeConfigMgr = nullptr;
    KPrivilegePixmapMgr* pixmapMgr = nullptr;
};

AmbrelMgr::AmbrelMgr()
    : d(std::make_unique<Private>())
    , m_norvaneConfig(new KNorvaneConfig(this))
{
    m_networkManager = loadNetworkManager(); // null, with a warning, without the plug-in
}

// Runs while the child objects still exist, since QObject deletes them afterwards. The reset gives
// up only this share of the network manager; other holders keep it alive. Unregistering needs the
// same file and root as registerResource() used, or Qt finds no match.
AmbrelMgr::~AmbrelMgr()
{
    if (qlx::isVldTurnedOn() && !d->resPath.isEmpty())
        QResource::unregisterResource(resourceFile(), QString());
    m_networkManager.reset();
}

// Takes no lock, and the manager belongs to the thread of the first caller, so that call should
// come from the application's thread. Without an application object nothing is connected, and the
// manager then stays until the process ends.
AmbrelMgr* AmbrelMgr::instance()
{
    if (g_instance)
        return g_instance;
    g_instance = new AmbrelMgr; // lives until the application's aboutToQuit
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, g_instance, &AmbrelMgr::destroy);
    return g_instance;
}

void AmbrelMgr::destroy()
{
    if (g_instance != this)
        return;
    // Cleared before the delete, so that code running during destruction cannot be handed the
    // dying object.
    g_instance = nullptr;
    delete this;
}

// May be called again: the paths are looked up anew and the translation is replaced, while the
// skin connection is made once.
void AmbrelMgr::init(const QString& path)
{
    // Qt looks up the argument types of queued connections by name, so the short spellings without
    // the namespace are registered.
    qRegisterMetaType<norvaneservice::OpData>("OpData");
    qRegisterMetaType<QList<norvaneservice::OpData>>("QList<OpData>");

    d->modulePath = path;
    // Has to be set before the steps below, which all build their file names from it.
    d->resPath = zorplin::getPluginResourcePath(QLatin1String(kResPackName), QString());
    AMBREL_LOG(Info, "ui resource path.").addPair("resPath", d->resPath);

    d->skin = initSkin();
    if (d->skin && !d->skinConnection)
        d->skinConnection = connect(d->skin.data(), &KSkin::skinChanged, this, &AmbrelMgr::skinChanged);

    initTranslator();
    registerResource();

    if (d->skin)
        d->skin->addSubPackage(QLatin1String(kModuleName), packFile(QLatin1String(kThemeFolder)), QString());
}

QString AmbrelMgr::packFile(const QString& relative) const
{
    // Without a pack folder the name would be relative to the working folder.
    return d->resPath.isEmpty() ? QString() : QDir(d->resPath).filePath(relative);
}

QString AmbrelMgr::modulePath() const
{
    return d->modulePath;
}

QString AmbrelMgr::resPackPath() const
{
    return d->resPath;
}

KSkin* AmbrelMgr::skin() const
{
    return d->skin.data();
}

// Takes over a skin found anywhere below the application object. A new one is given to the
// application, so it outlives this manager and the next search finds it.
KSkin* AmbrelMgr::initSkin()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    if (KSkin* existing = app->findChild<KSkin*>())
        return existing;
    AMBREL_LOG(Info, "Skin does not exist, we will create one.");
    return new KSkin(app);
}

void AmbrelMgr::initTranslator()
{
    // A later init replaces the translation (the language may have changed)
    // instead of stacking a second one.
    if (d->translator) {
        // Deleting it also clears the guarded pointer, so if the load below fails, no translator
        // is left rather than a stale one.
        QCoreApplication::removeTranslator(d->translator);
        delete d->translator.data();
    }
    const QString file =
        packFile(QStringLiteral("mui/%1/%2").arg(qlx::i18n::language(1, true), QLatin1String(kModuleName)));
    if (file.isEmpty())
        return;
    // Held by the smart pointer until it has loaded, so a failed load deletes it; after release()
    // the manager, as its parent, owns it.
    auto translator = std::make_unique<QTranslator>(this);
    // Null directory, delimiters and suffix: the default search (".qm") applies.
    if (!translator->load(file, QString(), QString(), QString()))
        return;
    d->translator = translator.release();
    QCoreApplication::installTranslator(d->translator);
}

// For the pack folder "/p" this is "/p/mui/default/ambrel.data". Callers check for an empty pack
// folder first, because the name would then be relative to the working folder.
QString AmbrelMgr::resourceFile() const
{
    return QDir(d->resPath)
        .filePath(QString::fromLatin1(kResourceFilePattern).arg(QLatin1String(kModuleName)));
}

void AmbrelMgr::registerResource()
{
    if (d->resPath.isEmpty()) {
        AMBREL_LOG(Warning, "Res pack path is empty!");
        return;
    }
    const QString file = resourceFile();
    if (QFile::exists(file))
        QResource::registerResource(file, QString());
    else
        AMBREL_LOG(Warning, "Resource file does not exists!");
}

KHandlerGetter* AmbrelMgr::handlerGetter()
{
    // No parent: the getter outlives the manager and the module never deletes it.
    if (!m_handlerGetter)
        m_handlerGetter = new KHandlerGetter;
    return m_handlerGetter.data();
}

// The guarded pointer turns null if the child is deleted elsewhere, and the next call then makes a
// new one. The two getters below work the same way.
KPrivilegeConfigMgr* AmbrelMgr::privilegeConfigMgr()
{
    if (!m_privilegeConfigMgr)
        m_privilegeConfigMgr = new KPrivilegeConfigMgr(this);
    return m_privilegeConfigMgr.data();
}

norvaneservice::KNorvaneServiceImp* AmbrelMgr::norvaneService()
{
    if (!m_norvaneService)
        m_norvaneService = new norvaneservice::KNorvaneServiceImp(this);
    return m_norvaneService.data();
}

KControllerGetter* AmbrelMgr::controllerGetter()
{
    if (!m_controllerGetter)
        m_controllerGetter = new KControllerGetter(this);
    return m_controllerGetter.data();
}

QWidget* AmbrelMgr::createTitlebarUserWidget(const QString& functionId)
{
    return new KTitlebarUserWidget(functionId, nullptr);
}

QString AmbrelMgr::getText(const QString& id)
{
    if (!d->textMgr)
        d->textMgr = new KPrivilegeTextMgr(this);
    return d->textMgr->getText(id);
}

QIcon AmbrelMgr::getIcon(const QString& name, const QObject* widget)
{
    if (!d->iconMgr)
        d->iconMgr = new KPrivilegeIconMgr(this);
    return d->iconMgr->getIcon(name, widget);
}

QPixmap AmbrelMgr::getPixmap(const QString& name)
{
    if (!d->pixmapMgr)
        d->pixmapMgr = new KPrivilegePixmapMgr(this);
    return d->pixmapMgr->getPixmap(name);
}

VipModeConfig* AmbrelMgr::getVipModeConfig(const QString& mode)
{
    if (!d->vipModeConfigMgr)
        d->vipModeConfigMgr = new KVipModeConfigMgr(this);
    // config() gives a reference, so this pointer is never null.
    return &d->vipModeConfigMgr->config(mode);
}

QString AmbrelMgr::getResourcePath(const QString& name, int type)
{
    if (d->resPath.isEmpty()) {
        AMBREL_LOG(Warning, "Res pack path is empty!");
        return QString();
    }
    if (type != kIconResourceType) {
        AMBREL_LOG(Warning, "Unsupported resource type!").addPair("type", QString::number(type));
        return QString();
    }
    // With the pack in "/p" and the name "a.svg" this gives "/p/resource/icons/a.svg". Whether the
    // file exists is not checked.
    return QString::fromLatin1(kIconFolderPattern).arg(d->resPath, name);
}

// Everything that can fail is done before the request is sent, and each failure gives false. True
// says only that the request was handed over.
bool AmbrelMgr::reportTaskCenterInfo(const QString& token, const QString& platform,
                                     const QByteArray& extraJsonData)
{
    // The token is never logged.
    if (token.isEmpty() || platform.isEmpty() || !m_networkManager)
        return false;
    // Applies to the manager that networkManager() shares with others, not just to this report.
    m_networkManager->setTimeout(kTaskCenterTimeoutMs);

    const QString url = taskCenterUrl();
    if (url.isEmpty())
        return false;
    // Before the request is made: the manager keeps a request it made until it is sent.
    QString encrypted;
    if (!jsapiencryption::rsaPubEncrypt(taskCenterPublicKey(), token, encrypted))
        return false;
    INetworkRequest* request = m_networkManager->createRequest(QUrl(url), NetworkMethodPost, QString());
    if (!request)
        return false;
    // Unsigned when the account cannot sign; the report goes all the same.
    attachAccountAuthInfo(request, QStringLiteral("POST"), QUrl(url));
    request->addHeaders({{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
    // The extra data goes in as a string, not as a nested object: {"a":1} arrives as text with its
    // quotes escaped.
    const QJsonObject body{{QStringLiteral("platform"), platform},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("encrypt"), encrypted},
                           {QStringLiteral("extraJsonData"), QString::fromUtf8(extraJsonData)}};
    request->setBody(QJsonDocument(body).toJson(QJsonDocument::Indented), QString());
    // The request is in the network manager's hands from here on and is not touched again.
    m_networkManager->sendRequest(request);
    return true;
}

KNorvaneConfig* AmbrelMgr::norvaneConfig() const
{
    return m_norvaneConfig.data();
}

// False when the client is gone as well as when it does not accept the request.
bool AmbrelMgr::getNorVaneConfigAsync(const NorVaneRequestInfo& request)
{
    return m_norvaneConfig && m_norvaneConfig->getConfigAsync(request);
}

// Without the client the report is dropped silently; the same holds for clicks.
void AmbrelMgr::collectNorvaneShow(const QString& code, const QMap<QString, QString>& params,
                                   ProbabiltyLevel level, const QString& altKey)
{
    if (m_norvaneConfig)
        m_norvaneConfig->collectShow(code, params, level, altKey);
}

void AmbrelMgr::collectNorvaneClicked(const QString& code, const QString& buttonName,
                                      const QMap<QString, QString>& params, const QString& altKey)
{
    if (m_norvaneConfig)
        m_norvaneConfig->collectClick(code, buttonName, params, altKey);
}

// Returns a further share, so a caller can keep the network manager beyond this object's end. Null
// when the plug-in could not be loaded.
std::shared_ptr<INetworkManager> AmbrelMgr::networkManager() const
{
    return m_networkManager;
}

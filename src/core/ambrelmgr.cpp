#include "core/ambrelmgr.h"

#include "core/handlers/khandlergetter.h"
#include "core/logline.h"
#include "core/resources/kprivilegeiconmgr.h"
#include "core/resources/kprivilegepixmapmgr.h"
#include "core/resources/kprivilegetextmgr.h"
#include "core/resources/kvipmodeconfigmgr.h"
#include "opsconfig/knorvaneconfig.h"
#include "opsconfig/norvaneservice/opdata.h"

#include "host/kcoreapplication.h"
#include "qlx/i18n.h"
#include "qlx/runtime.h"
#include "vmolite/kskin.h"
#include "vmolite/kxloggerlite.h"
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QTranslator>

namespace {

const char kResPackName[] = "ambrelpack";
const char kModuleName[] = "ambrel";
const char kResourceFilePattern[] = "mui/default/%1.data";
const char kThemeFolder[] = "mui/default/theme";
const char kIconFolderPattern[] = "%1/resource/icons/%2";
constexpr int kIconResourceType = 0;

AmbrelMgr* g_instance = nullptr;

} // namespace

class AmbrelMgr::Private
{
public:
    QString modulePath;
    QString resPath;
    QPointer<KSkin> skin;
    QMetaObject::Connection skinConnection;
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
}

AmbrelMgr::~AmbrelMgr()
{
    if (qlx::isVldTurnedOn() && !d->resPath.isEmpty())
        QResource::unregisterResource(resourceFile(), QString());
    m_networkManager.reset();
}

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
    g_instance = nullptr;
    delete this;
}

void AmbrelMgr::init(const QString& path)
{
    qRegisterMetaType<norvaneservice::OpData>("OpData");
    qRegisterMetaType<QList<norvaneservice::OpData>>("QList<OpData>");

    d->modulePath = path;
    d->resPath = zorplin::getPluginResourcePath(QLatin1String(kResPackName), QString());
    AMBREL_LOG(Info, "ui resource path.").addPair("resPath", d->resPath);

    d->skin = initSkin();
    if (d->skin && !d->skinConnection)
        d->skinConnection = connect(d->skin.data(), &KSkin::skinChanged, this, &AmbrelMgr::skinChanged);

    initTranslator();
    registerResource();

    if (d->skin)
        d->skin->addSubPackage(QLatin1String(kModuleName), QDir(d->resPath).filePath(QLatin1String(kThemeFolder)),
                               QString());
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
    const QString file = QStringLiteral("%1/mui/%2/%3")
                             .arg(d->resPath, qlx::i18n::language(1, true), QLatin1String(kModuleName));
    auto translator = std::make_unique<QTranslator>(this);
    // Null directory, delimiters and suffix: the default search (".qm") applies.
    if (translator->load(file, QString(), QString(), QString()))
        QCoreApplication::installTranslator(translator.release());
}

QString AmbrelMgr::resourceFile() const
{
    return QDir(d->resPath).filePath(QString::fromLatin1(kResourceFilePattern).arg(QLatin1String(kModuleName)));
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

KPrivilegeConfigMgr* AmbrelMgr::privilegeConfigMgr()
{
    return nullptr;
}

norvaneservice::KNorvaneServiceImp* AmbrelMgr::norvaneService()
{
    return nullptr;
}

KControllerGetter* AmbrelMgr::controllerGetter()
{
    return nullptr;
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
    return QString::fromLatin1(kIconFolderPattern).arg(d->resPath, name);
}

bool AmbrelMgr::reportTaskCenterInfo(const QString& token, const QString& platform, const QByteArray& extraJsonData)
{
    Q_UNUSED(extraJsonData)
    if (token.isEmpty() || platform.isEmpty() || !m_networkManager)
        return false;
    return false;
}

KNorvaneConfig* AmbrelMgr::norvaneConfig() const
{
    return m_norvaneConfig.data();
}

bool AmbrelMgr::getNorVaneConfigAsync(const NorVaneRequestInfo& request)
{
    return m_norvaneConfig && m_norvaneConfig->getConfigAsync(request);
}

void AmbrelMgr::collectNorvaneShow(const QString& code, const QMap<QString, QString>& params, ProbabiltyLevel level,
                                   const QString& altKey)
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

std::shared_ptr<INetworkManager> AmbrelMgr::networkManager() const
{
    return m_networkManager;
}

/*
 * Checks requests for operation tips, remembers when each key was last started, and gives each
 * accepted request its own proxy. The constructor registers the resource file, translation and
 * skin before it publishes the manager as the tip record table. From showTip a request passes the
 * checks and the duplicate window, is recorded, and then its proxy gets the request data and is
 * shown. A rejected request goes to refuse, which reports on a later turn of the event loop.
 * Instance pointer and creation flag are shared by the static functions under one mutex.
 */
#include "oppanel/tessaromgr.h"

#include "ambrel/tipresult.h"
#include "core/ambrelmgr.h"
#include "core/logline.h"
#include "oppanel/koperationhelper.h"
#include "oppanel/koperationnorvaneprequest.h"
#include "oppanel/koperationpayretainproxy.h"
#include "oppanel/koperationtipproxy.h"
#include "oppanel/tipanswer.h"

#include "host/kcoreapplication.h"
#include "qlx/dirs.h"
#include "qlx/kapptranslators.h"
#include "qlx/qlxclock.h"
#include "qlx/trnc.h"
#include "tuning/knob.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/widgets/kskin.h"
#include "vmolite/widgets/kskiniconregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QPointer>
#include <QResource>
#include <QThread>

namespace oppanel {

namespace {

// Fills the resource pattern, which gives "mui/default/tessaro.data", and also names the skin's
// sub-package.
const char kSubsystemName[] = "tessaro";
const char kResourceFilePattern[] = "mui/default/%1.data";
const char kTranslationFolder[] = "mui/";
const char kTranslationFile[] = "tessaro.qm";
const char kThemeFolder[] = "mui/default/theme";
const char kIconFolder[] = ":/icons_svg/other";
constexpr int kIconFolderKind = 2;
const char kSupportFeature[] = "PromotionDialog";
const char kProductGroup[] = "PluginPlatformProductName";
const char kProductKey[] = "value";
const char kDefaultProduct[] = "orvia";
const char kAddonDataPattern[] = "/addons/data/win-x64";
const char kModuleFolder[] = "ambrel";
constexpr int kRetainQuestionnaireCode = 2;

struct TipRecord
{
    QString key;
    qint64 startMs = 0;
};

// Guards g_instance and g_created. It is not recursive, so code that runs while it is held must
// not call instance() or existing().
QMutex g_instanceMutex;
// Turns null by itself when the application object deletes its child; g_created stays true then,
// which is why instance() returns null from there on.
QPointer<TessaroMgr> g_instance;
bool g_created = false;

// Read once per process (again only after a test reset).
QString g_productName;

// An empty configured name falls back to "orvia", so the cached text is never empty after the
// first call.
QString productName()
{
    if (g_productName.isEmpty()) {
        const QString configured =
            qlx::trnc::value(QLatin1String(kProductGroup), QLatin1String(kProductKey)).toString();
        g_productName = configured.isEmpty() ? QString::fromLatin1(kDefaultProduct) : configured;
    }
    return g_productName;
}

} // namespace

class TessaroMgrPrivate
{
public:
    explicit TessaroMgrPrivate(TessaroMgr* q)
        : q(q)
    {}

    void registerResource();
    void installTranslation();
    void registerSkin();
    void record(const QString& key, qint64 now);
    // Ends a request that never got a proxy, on a later turn of the event loop.
    void refuse(const TipInfo& info, int result, bool duplicate);

    // Not owned: the manager owns this object and so outlives it.
    TessaroMgr* q;
    // By request key. The time in a record decides whether a repeated showTip is a duplicate.
    QMap<QString, TipRecord> records;
    // A child of the manager. Should it be deleted earlier, the pointer turns null and
    // prequestObject() makes a new one.
    QPointer<KOperationNorvanePrequest> prequest;
};

void TessaroMgrPrivate::registerResource()
{
    const QString pack = AmbrelMgr::instance()->resPackPath();
    const QString path =
        QDir(pack).filePath(QString::fromLatin1(kResourceFilePattern).arg(QLatin1String(kSubsystemName)));
    // Without a pack folder the path would be relative to the working folder.
    if (pack.isEmpty() || !QFileInfo::exists(path)) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, "oppanel::TessaroMgrPrivate::registerResource",
                "resource file does not exist.")
            .addPair("file_path", path);
        return;
    }
    // The empty map root leaves the paths inside the file unchanged.
    QResource::registerResource(path, QString());
}

void TessaroMgrPrivate::installTranslation()
{
    KCoreApplication* app = KCoreApplication::instance();
    qlx::KAppTranslators* translators = app ? app->translator() : nullptr;
    if (!translators)
        return;
    const QString pack = AmbrelMgr::instance()->resPackPath();
    if (pack.isEmpty())
        return;
    translators->installTranslation(QDir(pack).filePath(QLatin1String(kTranslationFolder)),
                                    {QLatin1String(kTranslationFile)});
}

// The skin is looked up among the application object's descendants; without one nothing is
// registered, and there is no second try later.
void TessaroMgrPrivate::registerSkin()
{
    QCoreApplication* app = QCoreApplication::instance();
    KSkin* skin = app ? app->findChild<KSkin*>() : nullptr;
    if (!skin)
        return;
    if (KSkinIconRegistry* icons = skin->iconRegistry())
        icons->registerFolder(QLatin1String(kIconFolder), kIconFolderKind);
    skin->addSubPackage(QLatin1String(kSubsystemName),
                        QDir(AmbrelMgr::instance()->resPackPath()).filePath(QLatin1String(kThemeFolder)),
                        TessaroMgr::addonDataFolder());
}

// Replaces an earlier time for the same key. Requests without a key leave no record, which
// getOperationWidget relies on because it does not check the key itself.
void TessaroMgrPrivate::record(const QString& key, qint64 now)
{
    if (key.isEmpty())
        return;
    records.insert(key, {key, now});
}

void TessaroMgrPrivate::refuse(const TipInfo& info, int result, bool duplicate)
{
    // The request is copied into the call, since the caller's object may be gone by then. The
    // manager is the context object: if it is destroyed first, the queued answer is dropped.
    QMetaObject::invokeMethod(
        q, [info, result, duplicate] { KOperationHelper::responseWithResult(info, result, duplicate); },
        Qt::QueuedConnection);
}

TessaroMgr::TessaroMgr()
    : QObject(QCoreApplication::instance())
    , d(std::make_unique<TessaroMgrPrivate>(this))
{
    d->registerResource();
    d->installTranslation();
    d->registerSkin();
    ITipRecordTable::setCurrent(this);
}

TessaroMgr::~TessaroMgr() = default;

TessaroMgr* TessaroMgr::instance()
{
    QMutexLocker lock(&g_instanceMutex);
    // Made once per process, as a child of the application object; a manager
    // destroyed with the application is never made again.
    if (!g_created && QCoreApplication::instance()) {
        // The constructor runs with the lock held, so nothing it calls may ask for the manager
        // through instance().
        g_created = true;
        g_instance = new TessaroMgr;
    }
    return g_instance.data();
}

const platform::tuning::ResetHook TessaroMgr::s_freshProcess([] {
    QMutexLocker lock(&g_instanceMutex);
    // The manager's children are deleted along with it while the lock is held; their destructors
    // must not call instance() or existing().
    delete g_instance.data();
    g_created = false;
    g_productName.clear();
});

TessaroMgr* TessaroMgr::existing()
{
    QMutexLocker lock(&g_instanceMutex);
    return g_instance.data();
}

QString TessaroMgr::addonDataFolder()
{
    // With the default product this is "/orvia/addons/data/win-x64" below the home folder, and the
    // result adds "/ambrel".
    const QString base =
        qlx::dirs::velmoorHome() + QLatin1Char('/') + productName() + QLatin1String(kAddonDataPattern);
    QDir dir(base);
    // mkpath creates missing parents as well, so the mkdir below has only one level to make. The
    // path is returned even if creating it fails.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    if (!dir.exists(QLatin1String(kModuleFolder)))
        dir.mkdir(QLatin1String(kModuleFolder));
    return QDir(dir.filePath(QLatin1String(kModuleFolder))).absolutePath();
}

// The four checks come before the table is touched, so a request they refuse leaves no record and
// cannot make a later one a duplicate.
void TessaroMgr::showTip(TipInfo& info)
{
    if (!qlx::trnc::support(QLatin1String(kSupportFeature)))
        return d->refuse(info, TipResultNotSupported, false);
    if (info.type == TipTypeNone)
        return d->refuse(info, TipResultNoType, false);
    if (info.key.isEmpty())
        return d->refuse(info, TipResultEmptyKey, false);
    if (!KOperationHelper::checkTextReplaceKeys(info.params))
        return d->refuse(info, TipResultInvalidConfig, false);

    // For a record started at 10000, a request at 15000 is still a duplicate, while one at 15001
    // replaces the record. If the clock was set back the difference is negative, which also counts
    // as inside the window.
    const qint64 now = qlx::currentMSecsSinceEpoch();
    const auto found = d->records.constFind(info.key);
    if (found != d->records.constEnd()) {
        // The earlier tip is still running: its record stays.
        if (now - found->startMs <= kDuplicateWindowMs)
            return d->refuse(info, TipResultGeneric, true);
        d->records.remove(info.key);
    }
    // Recorded before the proxy starts, so a request for the same key that arrives while show() is
    // running is refused as a duplicate.
    d->record(info.key, now);

    IOperationTipProxy* proxy = nullptr;
    // Without a parent widget the manager itself becomes the parent.
    createTipProxy(info.parent ? static_cast<QObject*>(info.parent.data()) : this, &proxy);
    if (!proxy)
        return d->refuse(info, TipResultGeneric, false);
    // The cast gives access to the tip data. When it fails, startTip gets null data and the scope
    // has no effect.
    auto* tipProxy = qobject_cast<KOperationTipProxy*>(proxy);
    // Whatever ends the tip while it starts answers on a later turn.
    const AnswerStartScope starting = startTip(tipProxy ? tipProxy->tipData() : TipDataPtr());
    proxy->setTipInfo(info);
    proxy->show();
}

void TessaroMgr::createTipProxy(QObject* parent, IOperationTipProxy** proxy)
{
    if (!proxy)
        return;
    *proxy = new KOperationTipProxy(prequestObject(), parent);
}

// Skips showTip's checks for support, type, text keys and duplicates. It needs a requester and a
// parent widget, though the requester is only tested for null.
void TessaroMgr::getOperationWidget(QObject* requester, TipInfo& info,
                                    std::function<void(QWidget*)> widgetFunction)
{
    // Recorded before the test below, and over any running record, so a showTip for the same key
    // within the window counts as a duplicate while the record stays.
    d->record(info.key, qlx::currentMSecsSinceEpoch());
    if (!requester || !info.parent)
        return d->refuse(info, TipResultGeneric, false);
    IOperationTipProxy* made = nullptr;
    createTipProxy(info.parent.data(), &made);
    auto* proxy = qobject_cast<KOperationTipProxy*>(made);
    if (!proxy) {
        delete made;
        return d->refuse(info, TipResultGeneric, false);
    }
    const AnswerStartScope starting = startTip(proxy->tipData());
    proxy->setTipInfo(info);
    proxy->requestWidget(std::move(widgetFunction));
}

void TessaroMgr::prequest(const QStringList& codes, PrequestCacheLifePolicy policy, const QVariantMap& filter,
                          const QVariantMap& extra)
{
    // Calls from other threads are dropped without a message: the prefetch object is made as a
    // child of the manager, and Qt wants a child created in its parent's thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    prequestObject()->request(codes, policy, filter, extra);
}

// Once the record is gone, the next request for the key is accepted without waiting for the window
// to pass.
void TessaroMgr::removeTipRecord(const TipInfo& info)
{
    if (info.key.isEmpty())
        return;
    d->records.remove(info.key);
}

bool TessaroMgr::showRetainQuestionnaire(int code, const QSharedPointer<TipData>& tipData)
{
    if (code != kRetainQuestionnaireCode)
        return false;
    QWidget* parent = tipData ? tipData->tipInfo.parent.data() : nullptr;
    // Null tip data is passed on as it is; only the parent falls back to the manager then.
    auto* proxy = new KOperationPayRetainProxy(parent ? static_cast<QObject*>(parent) : this);
    return proxy->show(tipData);
}

bool TessaroMgr::hasTipRecord(const QString& key) const
{
    return d->records.contains(key);
}

qint64 TessaroMgr::tipRecordStart(const QString& key) const
{
    const auto found = d->records.constFind(key);
    return found == d->records.constEnd() ? -1 : found->startMs;
}

KOperationNorvanePrequest* TessaroMgr::prequestObject()
{
    if (!d->prequest)
        d->prequest = new KOperationNorvanePrequest(this);
    return d->prequest.data();
}

} // namespace oppanel

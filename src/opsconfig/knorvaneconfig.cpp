#include "opsconfig/knorvaneconfig.h"

#include "core/accounthelpers.h"
#include "core/logline.h"
#include "opsconfig/knorvanehttpclient.h"
#include "opsconfig/knorvaneinfocollector.h"
#include "opsconfig/knorvanerecordcodec.h"
#include "opsconfig/knorvanereplyhanlder.h"
#include "opsconfig/knorvanereportmap.h"
#include "opsconfig/knorvanesettingsstore.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/kpluginssettings.h"
#include "qlx/qlxclock.h"
#include "qlx/trnc.h"
#include "rimdol/kaccountsdkproxy.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kdcinfocdetail.h"
#include "vmolite/logging/kxloggerlite.h"
#include "win/winnamedmutex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

#include <optional>

namespace {

const char kEditionGroup[] = "CommercialCategory";
const char kEditionKey[] = "isQzVersion";
// Stands in for a request's source when that is empty; it then becomes the first part of the rmsp
// field.
const char kDefaultSource[] = "pc_default_app";
const char kDomainKey[] = "norvane";
const char kSinglePath[] = "/hvk/exec/api/market/activity";
const char kMultiPath[] = "/hvk/exec/api/v3/market/activity";
const char kSettingsGroup[] = "norvane";
const char kShowEvent[] = "norvane_show";
const char kClickEvent[] = "norvane_click";
constexpr int kPlatform = 8;
constexpr int kDevice = 1;
const char kMarketVersion[] = "new_privilege";
constexpr int kClickLevel = 1;
constexpr double kAlways = 1;

// Keys of a stored record the client itself changes or looks for, in its code's group.
const char kDataKey[] = "data";
const char kExpiredKey[] = "expired";
const char kDirtyKey[] = "dirty";
const char kTantVersionKey[] = "tantVersion";
// A list of words stored with a record; a change that concerns one of them makes the record dirty.
const char kSensitiveKey[] = "sensitive";
const char kValuesKey[] = "values";

// Held by the process that marks the stored records after a change; the
// others leave the shared settings to it.
const char kProcessMutex[] = "ProcessMutex_{52759E3E-9C4F-47EA-BC27-6A128E0C5116}";
const char kAccountReceiverName[] = "norvane";
const char kPrivilegeWord[] = "sku";
// The look-up's lines keep the name of the look-up callers know.
const char kTryCacheFunction[] = "KNorvaneConfig::_tryCache";

// The installation's identifiers, read once per process.
struct DeviceValues
{
    QString version = KDcInfoCDetail::getVersion();
    QString channelMark = KDcInfoCDetail::getMC();
    QString hdid = KDcInfoCDetail::getHdid();
};

// The static local is filled at the first call rather than at program start, and C++ runs that
// initialization once even when several threads arrive together.
const DeviceValues& deviceValues()
{
    static const DeviceValues values;
    return values;
}

// Gives an empty URL when the application, its domain manager or the "norvane" domain is
// unavailable; the caller hands it to the sender unchanged. A code that names several channels
// goes to the v3 path.
QUrl requestUrl(const QString& code)
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return QUrl();
    const QString base = domains->getDomainUrl(QLatin1String(kDomainKey));
    if (base.isEmpty())
        return QUrl();
    return QUrl(base + QLatin1String(KNorvaneReportMap::isSeveralCodes(code) ? kMultiPath : kSinglePath));
}

// Sends every filter value as a string, so the number 3 becomes "3" and a value that QVariant
// cannot turn into a string becomes empty. A channel given in the filter wins over the
// installation's mark.
QJsonObject filterInfo(const QVariantMap& filter, const QString& channelMark)
{
    QJsonObject info;
    for (auto it = filter.cbegin(); it != filter.cend(); ++it)
        info.insert(it.key(), it.value().toString());
    if (!info.contains(QLatin1String("channel")))
        info.insert(QStringLiteral("channel"), channelMark);
    return info;
}

} // namespace

class KNorvaneConfig::Private
{
public:
    // These three are children of the client, which owns them; the QPointers only observe and turn
    // null if one is deleted earlier.
    QPointer<KNorvaneHttpClient> sender;
    QPointer<KNorvaneInfoCollector> collector;
    QPointer<KNorvaneRequestPendingHandler> pending;

    // Answers to callers come only from the answer map; the report map feeds
    // the show and click reports, also per part of a several-part code.
    QMutex answerMutex;
    // Keyed by the request code. Take answerMutex for every access, also when only flags of a
    // record change.
    QHash<QString, NorvaneCacheRecord> answers;
    KNorvaneReportMap reports;

    // The settings and the codec are made on first use: opening the settings
    // parses the whole file, which the module's start should not wait for.
    KNorvaneSettingsStore store;
    std::optional<KNorvaneRecordCodec> codecMade;

    const KNorvaneRecordCodec& codec();
    // Sets "dirty" in every stored group, or only in those whose "sensitive"
    // holds `word` when it is given.
    void markStoredGroups(const QString& word = QString());
    // Removes the stored records of other codes than `kept` that can no longer answer: expired, or
    // with an expiry that cannot be read. The file then holds what the longest allowed age brings.
    void dropExpiredRecords(qlx::KPluginsSettings& settings, const QString& kept);
};

const KNorvaneRecordCodec& KNorvaneConfig::Private::codec()
{
    if (!codecMade) {
        // Opened first, so that the key's own settings object finds the file parsed.
        store.settings();
        codecMade.emplace();
    }
    return *codecMade;
}

void KNorvaneConfig::Private::markStoredGroups(const QString& word)
{
    qlx::KPluginsSettings& settings = store.settings();
    settings.beginGroup(QLatin1String(kSettingsGroup));
    for (const QString& group : settings.childGroups()) {
        settings.beginGroup(group);
        if (word.isEmpty() || settings.value(QLatin1String(kSensitiveKey)).toStringList().contains(word))
            settings.setValue(QLatin1String(kDirtyKey), true);
        settings.endGroup();
    }
    settings.endGroup();
    store.sync(); // before the marking mutex is let go
}

void KNorvaneConfig::Private::dropExpiredRecords(qlx::KPluginsSettings& settings, const QString& kept)
{
    const qint64 now = qlx::currentSecsSinceEpoch();
    const qint64 latest = now + KNorvaneReplyHanlder::LongestMaxAgeSeconds;
    settings.beginGroup(QLatin1String(kSettingsGroup));
    int dropped = 0;
    for (const QString& group : settings.childGroups()) {
        if (group == kept)
            continue;
        settings.beginGroup(group);
        // A group without an answer (only a reply's "response", say) is no record.
        const bool record = settings.contains(QLatin1String(kDataKey));
        const QDateTime expiry = record ? KNorvaneRecordCodec::expiryFromText(
                                              settings.value(QLatin1String(kExpiredKey)).toByteArray())
                                        : QDateTime();
        settings.endGroup();
        if (record &&
            (!expiry.isValid() || expiry.toSecsSinceEpoch() < now || expiry.toSecsSinceEpoch() > latest)) {
            settings.remove(group);
            ++dropped;
        }
    }
    settings.endGroup();
    if (dropped > 0)
        AMBREL_LOG(Info, "expired records dropped").addPair("count", QString::number(dropped));
}

KNorvaneConfig::KNorvaneConfig(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    // Queued calls and connections copy their arguments by type name, so onGotTaints can be
    // reached from another thread only after these registrations.
    qRegisterMetaType<TaintItem>("TaintItem");
    qRegisterMetaType<QList<TaintItem>>("QList<TaintItem>");
    // Made first because the pending handler takes the collector in its constructor.
    d->collector = new KNorvaneInfoCollector(this);
    d->pending = new KNorvaneRequestPendingHandler(d->collector.data(), this);
    d->sender = new KNorvaneHttpClient(this);

    // The totals go out before the module manager ends on the same signal: it
    // connects its own end after making this client.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, d->collector.data(), &KNorvaneInfoCollector::onAppQuit);

    KCoreApplication* app = KCoreApplication::instance();
    if (rimdol::KAccountSdkProxy* account = app ? app->getAccountSDK() : nullptr) {
        // Connected by slot name in text form: renaming onUserInfoChanged would still compile, and
        // the cache would then no longer notice a change of user.
        account->connectToLoginInfoChanged(QLatin1String(kAccountReceiverName), this,
                                           SLOT(onUserInfoChanged()));
        account->connectToUserInfoChanged(QLatin1String(kAccountReceiverName), this,
                                          SLOT(onUserInfoChanged()));
        connect(account, &rimdol::KAccountSdkProxy::privilegeInfoChangedWithDetail, this,
                &KNorvaneConfig::onPrivilegeChangedWithDetail);
    }
}

// Defaulted here, where Private is a complete type, as the unique_ptr needs to delete it.
KNorvaneConfig::~KNorvaneConfig() = default;

KNorvaneHttpClient* KNorvaneConfig::httpClient() const
{
    return d->sender.data();
}

KNorvaneInfoCollector* KNorvaneConfig::collector() const
{
    return d->collector.data();
}

KNorvaneRequestPendingHandler* KNorvaneConfig::pendingHandler() const
{
    return d->pending.data();
}

// A request whose receiver has died is dropped without a call, since its callback may refer to
// that object.
void KNorvaneConfig::answer(const NorVaneRequestInfo& request, NorVaneStatus status,
                            const QList<QJsonObject>& objects)
{
    if (request.receiver && request.callback)
        request.callback(status, objects);
}

QString KNorvaneConfig::settingsGroup(const QString& code)
{
    // An empty name would put the record's keys straight into "norvane", where
    // the marking after a sign-out does not look; a lone "%" is no escaped code.
    if (code.isEmpty())
        return QLatin1String(kSettingsGroup) + QLatin1String("/%");
    // The percent sign goes first; done later, it would escape the signs that the other two
    // replacements add. For example "a/b%c" becomes "norvane/a%2Fb%25c", and two different codes
    // cannot end up in the same group.
    QString escaped = code;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('/'), QLatin1String("%2F"))
        .replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return QLatin1String(kSettingsGroup) + QLatin1Char('/') + escaped;
}

bool KNorvaneConfig::getConfigAsync(const NorVaneRequestInfo& request)
{
    if (qlx::trnc::boolValue(QLatin1String(kEditionGroup), QLatin1String(kEditionKey)))
        return false;
    // Filed as accepted: its one answer is open from here, also while the call waits for its turn.
    const KNorvaneFiledRequestPtr filed = KNorvaneFiledRequest::create(request, d->pending.data());
    QMetaObject::invokeMethod(
        this, [this, request, filed] { _innerGetConfig(request, filed); }, Qt::QueuedConnection);
    return true;
}

bool KNorvaneConfig::_innerGetConfig(const NorVaneRequestInfo& request)
{
    return _innerGetConfig(request, KNorvaneFiledRequest::create(request, d->pending.data()));
}

bool KNorvaneConfig::_innerGetConfig(const NorVaneRequestInfo& request, const KNorvaneFiledRequestPtr& filed)
{
    const QString user = currentUserId();
    if (!d->sender) {
        AMBREL_LOG(Info, "").addPair("code", request.code).addPair("where", request.source);
        AMBREL_LOG(Warning, "no sender; request fails").addPair("code", request.code);
        filed->finish(user, NorVaneStatus::NetworkError, {}, 0);
        return false;
    }

    // Also a retry answered from the cache answers the requests that wait on it.
    const NorVaneCallback answerFiled = [filed, user](NorVaneStatus status,
                                                      const QList<QJsonObject>& objects) {
        filed->finish(user, status, objects, 0);
    };
    const CacheLookup memory =
        request.noCache ? CacheLookup::Unusable : _answerFromMemory(request.code, user, this, answerFiled);
    bool answered = memory == CacheLookup::Answered;
    if (!answered) {
        // The merging table before the settings: a request that waits on one in flight reads nothing.
        Ticket ticket = filed->ticket();
        if (d->pending->tryMerge(user, request, &ticket)) {
            AMBREL_LOG(Info, "").addPair("code", request.code).addPair("where", request.source);
            return true; // answered with the filed request it waits on
        }
        filed->setTicket(ticket);
        answered =
            memory == CacheLookup::NotInMemory && _answerFromSettings(request.code, user, this, answerFiled);
    }
    if (answered) {
        d->collector->addCacheHit();
        // A hit's one line.
        AMBREL_LOG(Info, "from cache").addPair("code", request.code).addPair("where", request.source);
        return true;
    }

    AMBREL_LOG(Info, "").addPair("code", request.code).addPair("where", request.source);

    const QString source = request.source.isEmpty() ? QLatin1String(kDefaultSource) : request.source;
    const DeviceValues& device = deviceValues();
    const QString rmsp =
        QStringLiteral("%4_%1_%2_%3").arg(device.version, device.channelMark, device.hdid, source);

    QJsonObject body{{QStringLiteral("rmsp"), rmsp},
                     {QStringLiteral("channel_code"), request.code},
                     {QStringLiteral("version"), device.version},
                     {QStringLiteral("platform"), kPlatform},
                     {QStringLiteral("hdid"), device.hdid},
                     {QStringLiteral("device"), kDevice},
                     {QStringLiteral("filter_info"), filterInfo(request.filter, device.channelMark)},
                     {QStringLiteral("market_version"), QLatin1String(kMarketVersion)}};
    for (auto it = request.extra.cbegin(); it != request.extra.cend(); ++it) {
        if (body.contains(it.key())) {
            AMBREL_LOG(Warning, "extra field would replace a field of the request; not sent")
                .addPair("code", request.code)
                .addPair("field", it.key());
            filed->finish(user, NorVaneStatus::DataInvalidate, {}, 0);
            return false;
        }
        body.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }

    d->sender->post(requestUrl(request.code), QJsonDocument(body).toJson(QJsonDocument::Compact), request,
                    filed);
    return true;
}

bool KNorvaneConfig::_readStored(const QString& code, NorvaneCacheRecord& record) const
{
    qlx::KPluginsSettings& settings = d->store.settings();
    settings.beginGroup(settingsGroup(code));
    const bool found = d->codec().readRecord(settings, record);
    settings.endGroup();
    return found;
}

bool KNorvaneConfig::_tryCache(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                               const NorVaneCallback& callback)
{
    const CacheLookup memory = _answerFromMemory(code, user, receiver, callback);
    if (memory == CacheLookup::NotInMemory)
        return _answerFromSettings(code, user, receiver, callback);
    return memory == CacheLookup::Answered;
}

KNorvaneConfig::CacheLookup KNorvaneConfig::_answerFromMemory(const QString& code, const QString& user,
                                                              const QPointer<QObject>& receiver,
                                                              const NorVaneCallback& callback)
{
    QString storedUser;
    bool usable = false;
    QList<QJsonObject> objects;
    {
        QMutexLocker lock(&d->answerMutex);
        const auto found = d->answers.find(code);
        if (found == d->answers.end())
            return CacheLookup::NotInMemory;
        NorvaneCacheRecord& record = found.value();
        storedUser = record.user;
        if (record.user.compare(user, Qt::CaseInsensitive) == 0) {
            // An answer is still good in the second its expiry names. The record
            // keeps its expiry in UTC, so the check costs no local-time conversion.
            usable = record.expiry.isValid() &&
                     record.expiry.toSecsSinceEpoch() >= qlx::currentSecsSinceEpoch() && !record.dirty;
            if (usable) {
                // Made once per kept record: every later hit hands out the same list.
                if (!record.objectsMade) {
                    for (const QJsonValue& value : record.data.value(QLatin1String(kValuesKey)).toArray())
                        record.objects.append(value.toObject());
                    record.objectsMade = true;
                }
                objects = record.objects;
            }
        }
    }
    if (storedUser.compare(user, Qt::CaseInsensitive) != 0) {
        LogLine(KxLoggerLite::Info(), AMBREL_TAG, kTryCacheFunction,
                QStringLiteral("user changed %1 %2").arg(user, storedUser));
        return CacheLookup::Unusable;
    }
    if (!usable)
        return CacheLookup::Unusable;

    QMetaObject::invokeMethod(
        this,
        [receiver, callback, objects] {
            if (receiver && callback)
                callback(NorVaneStatus::Success, objects);
        },
        Qt::QueuedConnection);
    return CacheLookup::Answered;
}

bool KNorvaneConfig::_answerFromSettings(const QString& code, const QString& user,
                                         const QPointer<QObject>& receiver, const NorVaneCallback& callback)
{
    // One settings read serves both maps.
    QElapsedTimer clock;
    clock.start();
    NorvaneCacheRecord stored;
    if (!_readStored(code, stored))
        return false;
    const qint64 readMs = clock.elapsed();
    if (!d->reports.contains(code))
        d->reports.store(code, stored);
    {
        QMutexLocker lock(&d->answerMutex);
        if (!d->answers.contains(code))
            d->answers.insert(code, stored);
    }
    if (d->collector)
        d->collector->postLocalCacheResult(code, readMs);
    return _answerFromMemory(code, user, receiver, callback) == CacheLookup::Answered;
}

void KNorvaneConfig::_saveCache(const QString& code, const QDateTime& expiry,
                                const QList<QJsonObject>& configs, const QList<QVariantMap>& dcList,
                                const QStringList& listenWords, const QString& user)
{
    QJsonArray values;
    for (const QJsonObject& config : configs)
        values.append(config);
    QJsonArray reportMaps;
    for (const QVariantMap& map : dcList)
        reportMaps.append(QJsonObject::fromVariantMap(map));

    NorvaneCacheRecord record;
    record.data = QJsonObject{{QLatin1String(kValuesKey), values}};
    record.expiry = expiry.toUTC();
    record.dc = QJsonObject{{QLatin1String(kValuesKey), reportMaps}};
    record.sensitive = listenWords;
    record.user = user;

    qlx::KPluginsSettings& settings = d->store.settings();
    const QString group = settingsGroup(code);
    settings.beginGroup(group);
    int storedBytes = 0;
    const bool stored = d->codec().writeRecord(record, settings, &storedBytes);
    if (!stored) {
        // Answered, not kept: an older record of the code would be out of date now.
        settings.remove(QString());
        AMBREL_LOG(Warning, "answer over the cache's record limit; answered, not cached")
            .addPair("code", code)
            .addPair("bytes", QString::number(storedBytes))
            .addPair("limit", QString::number(KNorvaneRecordCodec::MaxStoredRecordBytes));
    }
    settings.endGroup();
    // The file holds what can still answer, however many codes were asked over time.
    d->dropExpiredRecords(settings, group.mid(int(qstrlen(kSettingsGroup)) + 1));
    d->store.sync();
    // A new answer has seen no change notice yet (tantVersion 0).
    {
        QMutexLocker lock(&d->answerMutex);
        if (stored)
            d->answers.insert(code, record);
        else
            d->answers.remove(code);
    }

    d->reports.store(code, record);
}

void KNorvaneConfig::recordReplyValue(const QString& code, const QString& key, const QString& value,
                                      bool flush)
{
    qlx::KPluginsSettings& settings = d->store.settings();
    settings.beginGroup(settingsGroup(code));
    settings.setValue(key, value);
    settings.endGroup();
    if (flush)
        d->store.sync();
}

QByteArray KNorvaneConfig::encryptData(const QString& text) const
{
    return d->codec().encryptData(text);
}

QByteArray KNorvaneConfig::decryptData(const QByteArray& base64) const
{
    return d->codec().decryptData(base64);
}

bool KNorvaneConfig::writeRecord(const NorvaneCacheRecord& record, qlx::KPluginsSettings& settings) const
{
    return d->codec().writeRecord(record, settings);
}

bool KNorvaneConfig::readRecord(const qlx::KPluginsSettings& settings, NorvaneCacheRecord& record) const
{
    return d->codec().readRecord(settings, record);
}

void KNorvaneConfig::onUserInfoChanged()
{
    AMBREL_LOG(Info, "modify cache expired");
    {
        QMutexLocker lock(&d->answerMutex);
        for (NorvaneCacheRecord& record : d->answers)
            record.dirty = true;
    }
    win::WinNamedMutex marking{QLatin1String(kProcessMutex)};
    if (marking.alreadyExists())
        return; // another process of the suite is marking the shared settings
    AMBREL_LOG(Info, "modify cache dirty");
    d->markStoredGroups();
}

void KNorvaneConfig::onPrivilegeChangedWithDetail(const QList<rimdol::PrivilegeChangeInfo>& before,
                                                  const QList<rimdol::PrivilegeChangeInfo>& after)
{
    Q_UNUSED(before)
    AMBREL_LOG(Info, "modify by privilege changed");
    const QString word = QLatin1String(kPrivilegeWord);
    if (!after.isEmpty()) {
        QMutexLocker lock(&d->answerMutex);
        for (NorvaneCacheRecord& record : d->answers) {
            if (record.sensitive.contains(word))
                record.dirty = true;
        }
    }
    win::WinNamedMutex marking{QLatin1String(kProcessMutex)};
    if (marking.alreadyExists())
        return;
    AMBREL_LOG(Info, "modify by privilege change inter process");
    if (!after.isEmpty())
        d->markStoredGroups(word);
}

void KNorvaneConfig::onGotTaints(const QList<TaintItem>& taints)
{
    bool written = false;
    for (const TaintItem& taint : taints) {
        if (taint.channelCode.isEmpty() || taint.version < 1)
            continue;
        {
            QMutexLocker lock(&d->answerMutex);
            auto found = d->answers.find(taint.channelCode);
            if (found != d->answers.end()) {
                if (taint.version <= found->tantVersion)
                    continue;
                if (!taint.sameAsRequest)
                    found->dirty = true;
                found->tantVersion = taint.version;
            }
        }
        // Also for codes this process never looked up, without comparing versions, but only where a
        // record is stored: a reply may name any number of codes.
        qlx::KPluginsSettings& settings = d->store.settings();
        settings.beginGroup(settingsGroup(taint.channelCode));
        if (settings.contains(QLatin1String(kDataKey))) {
            if (!taint.sameAsRequest)
                settings.setValue(QLatin1String(kDirtyKey), true);
            settings.setValue(QLatin1String(kTantVersionKey), taint.version);
            written = true;
        }
        settings.endGroup();
    }
    if (written)
        d->store.sync();
}

void KNorvaneConfig::collectShow(const QString& code, const QMap<QString, QString>& params,
                                 ProbabiltyLevel level, const QString& altKey)
{
    // The empty button name keeps _innectCollect from adding a "button_name" field to a show.
    _innectCollect(code, QString(), QLatin1String(kShowEvent), params, level, altKey);
}

void KNorvaneConfig::collectClick(const QString& code, const QString& buttonName,
                                  const QMap<QString, QString>& params, const QString& altKey)
{
    _innectCollect(code, buttonName, QLatin1String(kClickEvent), params, kClickLevel, altKey);
}

// Sends one event for each report map kept with the answer, and none when the answer is unknown,
// belongs to another user or has no maps.
void KNorvaneConfig::_innectCollect(const QString& code, const QString& buttonName, const QString& eventName,
                                    const QMap<QString, QString>& params, int level, const QString& altKey)
{
    bool usedAltKey = false;
    // The alternative key is for content that came as part of an answer stored under another code;
    // usedAltKey tells whether the record was found that way.
    const std::optional<NorvaneCacheRecord> record = d->reports.find(code, altKey, &usedAltKey);
    if (!record) {
        AMBREL_LOG(Error, QStringLiteral("[%1] and [%2] not found").arg(code, altKey));
        return;
    }
    if (record->user != currentUserId())
        return;
    KDcInfoC* dc = KDcInfoC::instance();
    if (!dc)
        return;
    for (const QJsonValue& value : record->dc.value(QLatin1String(kValuesKey)).toArray()) {
        const QJsonObject element = value.toObject();
        // A record found by the alternative key may hold maps of several channels. Without this
        // test a click on one of them would be reported for all.
        if (usedAltKey && element.value(QLatin1String("channel_code")).toString() != code)
            continue;
        QMap<QString, QString> fields;
        // Numbers and booleans become text, such as 3 to "3"; a nested object or array becomes an
        // empty string.
        for (auto it = element.constBegin(); it != element.constEnd(); ++it)
            fields.insert(it.key(), it.value().toVariant().toString());
        // Later inserts win: a caller's parameter replaces the stored field of the same name, and
        // a button name given below replaces both.
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            fields.insert(it.key(), it.value());
        if (!buttonName.isEmpty())
            fields.insert(QStringLiteral("button_name"), buttonName);
        dc->postGeneralEvent(eventName, fields, static_cast<uint>(level), 0, kAlways);
    }
}

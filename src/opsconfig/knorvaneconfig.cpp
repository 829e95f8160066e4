#include "opsconfig/knorvaneconfig.h"

#include "core/accounthelpers.h"
#include "core/logline.h"
#include "opsconfig/knorvanehttpclient.h"
#include "opsconfig/knorvaneinfocollector.h"
#include "opsconfig/norvanecacherecord.h"

#include "host/kcoreapplication.h"
#include "host/kdomainmgr.h"
#include "qlx/qlxclock.h"
#include "qlx/trnc.h"
#include "vmolite/kdcinfoc.h"
#include "vmolite/kdcinfocdetail.h"
#include "vmolite/kxloggerlite.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>

namespace {

const char kEditionGroup[] = "CommercialCategory";
const char kEditionKey[] = "isQzVersion";
const char kDefaultSource[] = "pc_default_app";
const char kDomainKey[] = "norvane";
const char kSinglePath[] = "/hvk/exec/api/market/activity";
const char kMultiPath[] = "/hvk/exec/api/v3/market/activity";
const char kSettingsGroup[] = "norvane";
const char kCodeSeparator[] = ",";
const char kShowEvent[] = "norvane_show";
const char kClickEvent[] = "norvane_click";
constexpr int kPlatform = 8;
constexpr int kDevice = 1;
const char kMarketVersion[] = "new_privilege";
constexpr int kClickLevel = 1;
constexpr double kAlways = 1;

// The installation's identifiers, read once per process.
struct DeviceValues
{
    QString version = KDcInfoCDetail::getVersion();
    QString channelMark = KDcInfoCDetail::getMC();
    QString hdid = KDcInfoCDetail::getHdid();
};

const DeviceValues& deviceValues()
{
    static const DeviceValues values;
    return values;
}

bool isSeveralCodes(const QString& code)
{
    return code.split(QLatin1String(kCodeSeparator), Qt::KeepEmptyParts).size() > 1;
}

QUrl requestUrl(const QString& code)
{
    KCoreApplication* app = KCoreApplication::instance();
    KDomainMgr* domains = app ? app->getDomainMgr() : nullptr;
    if (!domains)
        return QUrl();
    const QString base = domains->getDomainUrl(QLatin1String(kDomainKey));
    if (base.isEmpty())
        return QUrl();
    return QUrl(base + QLatin1String(isSeveralCodes(code) ? kMultiPath : kSinglePath));
}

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
    QPointer<KNorvaneHttpClient> sender;
    QPointer<KNorvaneInfoCollector> collector;
    QPointer<KNorvaneRequestPendingHandler> pending;

    // Answers to callers come only from the answer map; the report map feeds
    // the show and click reports, also per part of a several-part code.
    QMutex answerMutex;
    QHash<QString, NorvaneCacheRecord> answers;
    QMutex reportMutex;
    QHash<QString, NorvaneCacheRecord> reports;

    void splitReports(const QString& code, const NorvaneCacheRecord& record);
};

void KNorvaneConfig::Private::splitReports(const QString& code, const NorvaneCacheRecord& record)
{
    const QJsonArray maps = record.dc.value(QLatin1String("values")).toArray();
    for (const QString& part : code.split(QLatin1String(kCodeSeparator), Qt::KeepEmptyParts)) {
        QJsonArray matching;
        for (const QJsonValue& map : maps) {
            if (map.toObject()
                    .value(QLatin1String("channel_code"))
                    .toString()
                    .compare(part, Qt::CaseInsensitive) == 0) {
                matching.append(map);
                break;
            }
        }
        NorvaneCacheRecord partRecord;
        partRecord.dc = QJsonObject{{QStringLiteral("values"), matching}};
        partRecord.user = record.user;
        reports.insert(part, partRecord);
    }
}

KNorvaneConfig::KNorvaneConfig(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    qRegisterMetaType<TaintItem>("TaintItem");
    qRegisterMetaType<QList<TaintItem>>("QList<TaintItem>");
    d->collector = new KNorvaneInfoCollector(this);
    d->pending = new KNorvaneRequestPendingHandler(d->collector.data(), this);
    d->sender = new KNorvaneHttpClient(this);
}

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

void KNorvaneConfig::answer(const NorVaneRequestInfo& request, NorVaneStatus status,
                            const QList<QJsonObject>& objects)
{
    if (request.receiver && request.callback)
        request.callback(status, objects);
}

QString KNorvaneConfig::settingsGroup(const QString& code)
{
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
    QMetaObject::invokeMethod(
        this, [this, request] { _innerGetConfig(request); }, Qt::QueuedConnection);
    return true;
}

bool KNorvaneConfig::_innerGetConfig(const NorVaneRequestInfo& request, Ticket ticket)
{
    if (!d->sender)
        return false;
    const QString user = currentUserId();
    AMBREL_LOG(Info, "").addPair("code", request.code).addPair("where", request.source);

    if (!request.noCache) {
        QPointer<QObject> receiver = request.receiver;
        NorVaneCallback callback = request.callback;
        if (ticket != KNorvaneRequestPendingHandler::NoTicket) {
            // A retry of a filed request answered from the cache still has to
            // answer the requests that wait on it.
            receiver = this;
            callback = [this, request, user, ticket](NorVaneStatus status,
                                                     const QList<QJsonObject>& objects) {
                d->pending->dispatch(user, request, status, objects, 0, ticket);
                answer(request, status, objects);
            };
        }
        if (_tryCache(request.code, user, receiver, callback)) {
            d->collector->addCacheHit();
            AMBREL_LOG(Info, "from cache");
            return true;
        }
    }

    if (d->pending->tryMerge(user, request, &ticket))
        return true;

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
            d->pending->dispatch(user, request, NorVaneStatus::DataInvalidate, {}, 0, ticket);
            answer(request, NorVaneStatus::DataInvalidate, {});
            return false;
        }
        body.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }

    d->sender->post(requestUrl(request.code), QJsonDocument(body).toJson(QJsonDocument::Compact), request,
                    ticket);
    return true;
}

bool KNorvaneConfig::_tryCache(const QString& code, const QString& user, const QPointer<QObject>& receiver,
                               const NorVaneCallback& callback)
{
    QList<QJsonObject> objects;
    {
        QMutexLocker lock(&d->answerMutex);
        const auto found = d->answers.constFind(code);
        if (found == d->answers.constEnd())
            return false;
        const NorvaneCacheRecord& record = found.value();
        if (record.user.compare(user, Qt::CaseInsensitive) != 0) {
            AMBREL_LOG(Info, QStringLiteral("user changed %1 %2").arg(user, record.user));
            return false;
        }
        if (!record.expiry.isValid() || record.expiry < qlx::currentDateTime() || record.dirty)
            return false;
        for (const QJsonValue& value : record.data.value(QLatin1String("values")).toArray())
            objects.append(value.toObject());
    }
    QMetaObject::invokeMethod(
        this,
        [receiver, callback, objects] {
            if (receiver && callback)
                callback(NorVaneStatus::Success, objects);
        },
        Qt::QueuedConnection);
    return true;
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
    record.data = QJsonObject{{QStringLiteral("values"), values}};
    record.expiry = expiry;
    record.dc = QJsonObject{{QStringLiteral("values"), reportMaps}};
    record.sensitive = listenWords;
    record.user = user;
    {
        QMutexLocker lock(&d->answerMutex);
        d->answers.insert(code, record);
    }
    QMutexLocker lock(&d->reportMutex);
    d->reports.insert(code, record);
    if (isSeveralCodes(code))
        d->splitReports(code, record);
}

void KNorvaneConfig::onGotTaints(const QList<TaintItem>& taints)
{
    QMutexLocker lock(&d->answerMutex);
    for (const TaintItem& taint : taints) {
        if (taint.channelCode.isEmpty() || taint.version < 1)
            continue;
        auto found = d->answers.find(taint.channelCode);
        if (found == d->answers.end() || taint.version <= found->tantVersion)
            continue;
        if (!taint.sameAsRequest)
            found->dirty = true;
        found->tantVersion = taint.version;
    }
}

void KNorvaneConfig::collectShow(const QString& code, const QMap<QString, QString>& params,
                                 ProbabiltyLevel level, const QString& altKey)
{
    _innectCollect(code, QString(), QLatin1String(kShowEvent), params, level, altKey);
}

void KNorvaneConfig::collectClick(const QString& code, const QString& buttonName,
                                  const QMap<QString, QString>& params, const QString& altKey)
{
    _innectCollect(code, buttonName, QLatin1String(kClickEvent), params, kClickLevel, altKey);
}

void KNorvaneConfig::_innectCollect(const QString& code, const QString& buttonName, const QString& eventName,
                                    const QMap<QString, QString>& params, int level, const QString& altKey)
{
    QMutexLocker lock(&d->reportMutex);
    QString key = code;
    if (!d->reports.contains(code)) {
        if (!d->reports.contains(altKey)) {
            AMBREL_LOG(Error, QStringLiteral("[%1] and [%2] not found").arg(code, altKey));
            return;
        }
        key = altKey;
    }
    const NorvaneCacheRecord record = d->reports.value(key);
    if (record.user != currentUserId())
        return;
    KDcInfoC* dc = KDcInfoC::instance();
    if (!dc)
        return;
    for (const QJsonValue& value : record.dc.value(QLatin1String("values")).toArray()) {
        const QJsonObject element = value.toObject();
        if (key != code && element.value(QLatin1String("channel_code")).toString() != code)
            continue;
        QMap<QString, QString> fields;
        for (auto it = element.constBegin(); it != element.constEnd(); ++it)
            fields.insert(it.key(), it.value().toVariant().toString());
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            fields.insert(it.key(), it.value());
        if (!buttonName.isEmpty())
            fields.insert(QStringLiteral("button_name"), buttonName);
        dc->postGeneralEvent(eventName, fields, static_cast<uint>(level), 0, kAlways);
    }
}

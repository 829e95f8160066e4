/*
 * Turns the state of the installation and a caller's codes, filters and extra parameters into the
 * two parts of a request: the address with its query and the JSON body. body() calls filterInfo(),
 * which in the commercial edition calls unactiveDays(). The functions keep no state and read no
 * clock or settings themselves; such values come in through the environment.
 */
#include "opsconfig/norvaneservice/oprequestbuilder.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <algorithm>
#include <limits>

namespace norvaneservice {

namespace {

const char kPlatformText[] = "8";
constexpr int kPlatform = 8;
const char kMarketVersion[] = "new_privilege";
const char kDeviceType[] = "desktop";
constexpr int kMinInstalledDays = 1;

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

// A query already in `url` is replaced, not extended. Codes "a" and "b" are sent as the one item
// codes=a,b.
QUrl OpRequestBuilder::address(const QString& url, const QStringList& codes,
                               const OpRequestEnvironment& environment)
{
    QUrlQuery query;
    query.addQueryItem(key("lang"), environment.language);
    query.addQueryItem(key("platform"), key(kPlatformText));
    query.addQueryItem(key("version"), environment.version);
    query.addQueryItem(key("codes"), codes.join(QLatin1Char(',')));
    QUrl address(url);
    address.setQuery(query);
    return address;
}

// Takes the newest activity, or the epoch if the list is empty or holds only zeros, and counts the
// midnights between it and now. Last use at 23:50 and now at 00:30 the next day gives 1, though
// only 40 minutes have passed.
qint64 OpRequestBuilder::unactiveDays(const OpRequestEnvironment& environment)
{
    quint64 latest = 0;
    for (quint64 value : environment.lastActivityMs)
        latest = std::max(latest, value);
    // The values are unsigned; one beyond the signed range is cut to the maximum instead of
    // turning negative in the cast.
    const qint64 ms = latest > quint64(std::numeric_limits<qint64>::max())
                          ? std::numeric_limits<qint64>::max()
                          : qint64(latest);
    if (!environment.now.isValid())
        return 0;
    // Midnights are counted in the zone of now, for both ends.
    const int offset = environment.now.offsetFromUtc();
    const QDateTime last = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toOffsetFromUtc(offset);
    if (!last.isValid())
        return 0;
    return last.daysTo(environment.now.toOffsetFromUtc(offset));
}

QJsonObject OpRequestBuilder::filterInfo(const QMap<QString, QString>& filters,
                                         const OpRequestEnvironment& environment)
{
    QJsonObject filter;
    if (environment.commercialEdition) {
        // An installation of 0 days is reported as 1.
        filter.insert(key("install_days"), std::max(environment.installedDays, kMinInstalledDays));
        filter.insert(key("unactive_days"), unactiveDays(environment));
        filter.insert(key("component_type"), environment.appName);
        filter.insert(key("device_type"), key(kDeviceType));
    }
    if (!filter.contains(key("channel")))
        filter.insert(key("channel"), environment.channelMark);
    // Inserted last, so a caller's filter replaces a default of the same name: a filter "channel"
    // wins over the channel mark.
    for (auto it = filters.cbegin(); it != filters.cend(); ++it)
        filter.insert(it.key(), it.value());
    return filter;
}

QByteArray OpRequestBuilder::body(const QStringList& codes, const QMap<QString, QString>& filters,
                                  const QMap<QString, QString>& extraParams,
                                  const OpRequestEnvironment& environment)
{
    QJsonObject body;
    body.insert(key("market_version"), key(kMarketVersion));
    body.insert(key("platform"), kPlatform);
    body.insert(key("hdid"), environment.hdid);
    body.insert(key("version"), environment.version);
    body.insert(key("channel_code"), codes.join(QLatin1Char(',')));
    if (environment.commercialEdition) {
        body.insert(key("device_id"), environment.deviceUuid);
        body.insert(key("tzone_offset"), environment.tzoneOffsetMs);
    }
    // Extra parameters come from callers such as web pages; they may add fields
    // but not restate the device, the version or the codes asked for.
    for (auto it = extraParams.cbegin(); it != extraParams.cend(); ++it) {
        if (it.key().isEmpty())
            continue;
        // Only fields inserted before this loop are protected by the check, so a new client field
        // belongs above it.
        if (body.contains(it.key())) {
            NORVANE_LOG_ERROR(L"extra parameter %s ignored: the client sets it",
                              it.key().toStdWString().c_str());
            continue;
        }
        body.insert(it.key(), it.value());
    }
    // Set after the extra parameters, so an extra one named "filter_info" passes the check above
    // but is replaced here.
    body.insert(key("filter_info"), filterInfo(filters, environment));
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace norvaneservice

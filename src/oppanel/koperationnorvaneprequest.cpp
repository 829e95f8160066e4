/*
 * Fetches configuration objects ahead of their use and keeps the newest one for each channel code
 * in a map. One request covers a list of codes; its answer arrives in the private object, which
 * stores each configuration with the policy given at the request. Reading does not consume an
 * entry: the reader looks at the policy and calls removeCache itself.
 */
#include "oppanel/koperationnorvaneprequest.h"

#include "core/logline.h"

#include "vmolite/facades/ambrelfacade.h"
#include "vmolite/logging/kxloggerlite.h"

namespace oppanel {

namespace {

const char kSource[] = "gravelin_appoperationpanel_prequest";
const char kCodeSeparator[] = ";";
const char kChannelCodeKey[] = "channel_code";
const char kResponseFunction[] = "oppanel::KOperationNorvanePrequestPrivate::onNorvaneResponsed";

} // namespace

KOperationNorvanePrequest::KOperationNorvanePrequest(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<KOperationNorvanePrequestPrivate>())
{}

KOperationNorvanePrequest::~KOperationNorvanePrequest() = default;

void KOperationNorvanePrequest::request(const QStringList& codes, PrequestCacheLifePolicy policy,
                                        const QVariantMap& filter, const QVariantMap& extra)
{
    NorVaneRequestInfo info;
    info.code = codes.join(QLatin1String(kCodeSeparator));
    info.source = QLatin1String(kSource);
    // The lambda captures the same object that is named as the receiver, so the pointer it uses is
    // covered by the receiver's lifetime.
    info.receiver = d.get();
    KOperationNorvanePrequestPrivate* receiver = d.get();
    info.callback = [receiver, policy](NorVaneStatus status, const QList<QJsonObject>& objects) {
        receiver->onNorvaneResponsed(policy, status, objects);
    };
    info.noCache = false;
    info.needRetry = false;
    info.timeout = kRequestTimeoutMs;
    info.filter = filter;
    info.extra = extra;
    Ambrel::getNorVaneConfigAsyncV2(info);
}

std::optional<PrequestEntry> KOperationNorvanePrequest::cachedConfig(const QString& code) const
{
    const auto found = d->entries.constFind(code);
    if (found == d->entries.constEnd())
        return std::nullopt;
    return *found;
}

void KOperationNorvanePrequest::removeCache(const QString& code)
{
    d->entries.remove(code);
}

void KOperationNorvanePrequestPrivate::onNorvaneResponsed(PrequestCacheLifePolicy policy,
                                                          NorVaneStatus status,
                                                          const QList<QJsonObject>& objects)
{
    // A failed or empty answer returns before the map is touched, so entries from earlier requests
    // stay usable.
    if (status != NorVaneStatus::Success) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction,
                QStringLiteral("invalid norvane config, norvane_status = %1").arg(static_cast<int>(status)));
        return;
    }
    if (objects.isEmpty()) {
        LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction, "empty norvane config");
        return;
    }
    for (const QJsonObject& object : objects) {
        if (!object.contains(QLatin1String(kChannelCodeKey))) {
            LogLine(KxLoggerLite::Error(), AMBREL_TAG, kResponseFunction, "empty channel code");
            // An object without a code cannot be filed; the others in the same answer are still
            // stored.
            continue;
        }
        // Replaces an older entry for the code together with its policy, so the latest request
        // decides how long it stays.
        entries.insert(object.value(QLatin1String(kChannelCodeKey)).toString(), {policy, object});
    }
}

} // namespace oppanel

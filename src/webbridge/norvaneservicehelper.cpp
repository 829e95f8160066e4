/*
 * Passes the newer service's data to the page's function as a map from channel to object, with a
 * success flag and the origin. The service's slot and the delayed refusal meet in finish, where
 * the first to arrive wins and schedules the helper's deletion.
 */
#include "webbridge/norvaneservicehelper.h"

#include "core/logline.h"

#include "vmolite/kxloggerlite.h"

#include "vmolite/kjsapiutil.h"

#include <QTimer>
#include <QVariantMap>

#include <atomic>

namespace {

// Status the page hears when the service refused the request.
constexpr int kRefusedStatus = -1;

// Atomic, so helpers can be counted from more than one thread.
std::atomic<int> g_live{0};

} // namespace

NorvaneServiceHelper::NorvaneServiceHelper(win::ComPtr<IJSFunction> function)
    : m_function(std::move(function))
{
    ++g_live;
}

NorvaneServiceHelper::~NorvaneServiceHelper()
{
    --g_live;
}

int NorvaneServiceHelper::liveCount()
{
    return g_live;
}

void NorvaneServiceHelper::refuse()
{
    // With the helper as context, the timer's call is dropped if the helper is destroyed first.
    QTimer::singleShot(0, this, [this] { finish(kRefusedStatus, QString(), {}); });
}

void NorvaneServiceHelper::onNorvaneData(int status, const QString& origin,
                                         const QMap<QString, QJsonObject>& data)
{
    finish(status, origin, data);
}

void NorvaneServiceHelper::finish(int status, const QString& origin, const QMap<QString, QJsonObject>& data)
{
    if (m_finished) {
        AMBREL_LOG(Warning, "second answer dropped").addPair("status", QString::number(status));
        return;
    }
    m_finished = true;
    // Comes before the check for a function, so a helper without one is deleted as well.
    deleteLater();
    const win::ComPtr<IJSFunction> function = std::move(m_function);
    if (!function)
        return;
    QVariantMap channels;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        channels.insert(it.key(), it.value().toVariantMap());
    const win::ComPtr<IJSONValue> value =
        win::ComPtr<IJSONValue>::adopt(KJSApiUtil::variantMapToV8JsonValue(channels));
    KJSVariant result;
    // Status 0 alone is success; the refusal's -1 gives VARIANT_FALSE.
    KJSApiUtil::setRetVal(result, status == 0 ? VARIANT_TRUE : VARIANT_FALSE, origin, value.get());
    function->call(KJSVariantList{result});
}

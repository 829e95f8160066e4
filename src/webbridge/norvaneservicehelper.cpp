#include "webbridge/norvaneservicehelper.h"

#include "vmolite/web/kjsapiutil.h"

#include <QVariantMap>

#include <atomic>

namespace {

// Status the page hears when the service refused the request.
constexpr int kRefusedStatus = -1;

const char kAnswerName[] = "NorvaneServiceHelper::finish";

// Atomic, so helpers can be counted from more than one thread.
std::atomic<int> g_live{0};

void answerPage(const win::ComPtr<IJSFunction>& function, int status, const QString& origin,
                const QMap<QString, QJsonObject>& data)
{
    if (!function)
        return;
    QVariantMap channels;
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        channels.insert(it.key(), it.value().toVariantMap());
    const win::ComPtr<IJSONValue> value =
        win::ComPtr<IJSONValue>::adopt(KJSApiUtil::variantMapToV8JsonValue(channels));
    KJSVariant result;
    KJSApiUtil::setRetVal(result, status == 0 ? VARIANT_TRUE : VARIANT_FALSE, origin, value.get());
    function->call(KJSVariantList{result});
}

} // namespace

NorvaneServiceHelper::NorvaneServiceHelper(win::ComPtr<IJSFunction> function)
    : m_answer(
          kAnswerName,
          [function = std::move(function)](int status, const QString& origin,
                                           const QMap<QString, QJsonObject>& data) {
              answerPage(function, status, origin, data);
          },
          this)
{
    ++g_live;
    m_answer.deleteWhenEnded(this);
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
    m_answer.finishLater(kRefusedStatus, QString(), {});
}

void NorvaneServiceHelper::onNorvaneData(int status, const QString& origin,
                                         const QMap<QString, QJsonObject>& data)
{
    m_answer.finish(status, origin, data);
}

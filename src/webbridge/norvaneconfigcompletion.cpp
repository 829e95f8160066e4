#include "webbridge/norvaneconfigcompletion.h"

#include "core/logline.h"
#include "webbridge/kjsonvalue.h"

#include "ambrel/norvanestatus.h"
#include "vmolite/logging/kxloggerlite.h"
#include "vmolite/web/kjsapiutil.h"

namespace {

const QString kStatusKey = QStringLiteral("callstatus");
const QString kErrorKey = QStringLiteral("errormsg");
const QString kResultKey = QStringLiteral("result");
const QString kRefusedText = QStringLiteral("request refused");
const char kCompletionName[] = "KJObjNorVaneHandler::getNorVaneConfigAsync::completion";
const char kAnswerName[] = "NorVaneConfigCompletion::finish";
// Status of the log line when the client did not take the request.
constexpr int kRefusedStatus = -1;

// Names the known failures; success and unlisted statuses give an empty string, which answer sends
// as an empty variant.
QString statusText(int status)
{
    switch (NorVaneStatus(status)) {
    case NorVaneStatus::DataInvalidate:
        return QStringLiteral("NorVaneStatus::DataInvalidate");
    case NorVaneStatus::NetworkError:
        return QStringLiteral("NorVaneStatus::NetworkError");
    case NorVaneStatus::Timeout:
        return QStringLiteral("NorVaneStatus::Timeout");
    default:
        return QString();
    }
}

void answerPage(const win::ComPtr<IJSFunction>& function, int status, const QList<QJsonObject>& objects,
                const QString& refusal)
{
    if (!function)
        return;
    const std::wstring line = QStringLiteral("[%1] NorVane config request finished. status: %2, dataCnt: %3")
                                  .arg(QLatin1String(kCompletionName))
                                  .arg(status)
                                  .arg(objects.size())
                                  .toStdWString();
    KxLoggerLite::writeInfo(AMBREL_TAG, line.c_str());

    win::ComPtr<IJSONValue> answer;
    if (FAILED(KJSONValue::create(answer.put())) || !answer)
        return;
    answer->setBool(kStatusKey, refusal.isEmpty() && status == int(NorVaneStatus::Success));
    const QString error = refusal.isEmpty() ? statusText(status) : refusal;
    if (error.isEmpty())
        answer->setVariantValue(kErrorKey, KJSVariant());
    else
        answer->setString(kErrorKey, error);
    if (!objects.isEmpty()) {
        const win::ComPtr<IJSONValue> first = win::ComPtr<IJSONValue>::adopt(
            KJSApiUtil::variantMapToV8JsonValue(objects.first().toVariantMap()));
        KJSVariant result;
        result.setUnknown(first.get());
        answer->setVariantValue(kResultKey, result);
    }
    KJSVariant argument;
    argument.setUnknown(answer.get());
    function->call(KJSVariantList{argument});
}

} // namespace

NorVaneConfigCompletion::NorVaneConfigCompletion(win::ComPtr<IJSFunction> function, QObject* receiver)
    : m_answer(
          kAnswerName,
          // The page's function lives as long as the answer: released once it was given or dropped.
          [function = std::move(function)](int status, const QList<QJsonObject>& objects,
                                           const QString& refusal) {
              answerPage(function, status, objects, refusal);
          },
          receiver)
{}

bool NorVaneConfigCompletion::finish(int status, const QList<QJsonObject>& objects) const
{
    return m_answer.finish(status, objects, QString());
}

bool NorVaneConfigCompletion::refuse() const
{
    return m_answer.finishLater(kRefusedStatus, {}, kRefusedText);
}

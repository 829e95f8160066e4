#include "workflow/config/operationinfogetter.h"

#include "core/logline.h"
#include "workflow/config/kprivmanifests.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

namespace {

const char kOperationInfoKey[] = "operationInfo";
const char kNorvaneFilterKey[] = "norvaneFilter";
const QChar kCodeSeparator = QLatin1Char('|');

bool namesCode(const QString& combinedKey, const QString& code)
{
    if (!combinedKey.contains(kCodeSeparator))
        return false;
    const QStringList parts = combinedKey.split(kCodeSeparator);
    for (const QString& part : parts) {
        if (part.trimmed() == code)
            return true;
    }
    return false;
}

} // namespace

namespace OperationInfoGetter {

QJsonObject getOperationObj(const KPrivManifests* manifests, const QString& code)
{
    if (!manifests)
        return QJsonObject();
    const QJsonObject operations = manifests->manifest().value(QLatin1String(kOperationInfoKey)).toObject();
    if (operations.isEmpty())
        return QJsonObject();
    const QJsonObject direct = operations.value(code).toObject();
    if (!direct.isEmpty())
        return direct;
    for (auto it = operations.constBegin(); it != operations.constEnd(); ++it) {
        if (namesCode(it.key(), code)) {
            FENDRAL_LOG(Info, QStringLiteral("code[%1] match in combined config:%2").arg(code, it.key()));
            return it.value().toObject();
        }
    }
    return QJsonObject();
}

QVariantMap norvaneFilter(const KPrivManifests* manifests, const QString& code)
{
    const QJsonObject operation = getOperationObj(manifests, code);
    if (operation.isEmpty())
        return QVariantMap();
    const QJsonValue filter = operation.value(QLatin1String(kNorvaneFilterKey));
    if (!filter.isObject())
        return QVariantMap();
    const QJsonObject filterObject = filter.toObject();
    FENDRAL_LOG(Info,
                QStringLiteral("get norvane filter success, filter = [%1]")
                    .arg(QString::fromUtf8(QJsonDocument(filterObject).toJson(QJsonDocument::Compact))));
    return filterObject.toVariantMap();
}

} // namespace OperationInfoGetter

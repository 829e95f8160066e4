#include "workflow/config/kprivhelper.h"

#include "core/logline.h"
#include "workflow/config/operationinfogetter.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QJsonObject>
#include <QJsonValue>

namespace {

const char kBaseKey[] = "${base}";
constexpr int kMergeDepth = 20;
const char kNorvaneFilterKey[] = "norvaneFilter";

} // namespace

namespace KPrivHelper {

QJsonObject parseManifestRawData(const QJsonObject& manifests, const QString& key, int depth)
{
    if (depth <= 0)
        return QJsonObject();
    QJsonObject manifest = manifests.value(key).toObject();
    if (manifest.isEmpty()) {
        FENDRAL_LOG(Warning, QStringLiteral("manifest with key [%1] is empty").arg(key));
        return QJsonObject();
    }
    const QString baseKeyName = QLatin1String(kBaseKey);
    if (!manifest.contains(baseKeyName)) {
        FENDRAL_LOG(Info, QStringLiteral("key [%1] has no base config").arg(key));
        return manifest;
    }
    const QString baseKey = manifest.take(baseKeyName).toString();
    if (baseKey.isEmpty()) {
        FENDRAL_LOG(Warning, QStringLiteral("key [%1] has base config but base id is empty").arg(key));
        return manifest;
    }
    QJsonObject base = parseManifestRawData(manifests, baseKey, depth - 1);
    if (base.isEmpty()) {
        FENDRAL_LOG(Warning, QStringLiteral("base config with key=%1 is empty").arg(baseKey));
        return manifest;
    }
    FENDRAL_LOG(Info, QStringLiteral("base config found, base=%1").arg(baseKey));
    recursiveAlterConfig(base, manifest, false, kMergeDepth);
    return base;
}

void recursiveAlterConfig(QJsonObject& target, const QJsonObject& source, bool keepExisting, int depth)
{
    if (depth < 1)
        return;
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        const QString& key = it.key();
        const auto existing = target.constFind(key);
        if (existing == target.constEnd()) {
            target.insert(key, it.value());
            FENDRAL_LOG(Info, QStringLiteral("add item to config, key=%1").arg(key));
            continue;
        }
        const QJsonValue current = existing.value();
        if (current.type() != it.value().type()) {
            FENDRAL_LOG(Warning,
                        QStringLiteral("can not merge config, key[%1] with different type").arg(key));
            continue;
        }
        if (current.isObject()) {
            QJsonObject merged = current.toObject();
            recursiveAlterConfig(merged, it.value().toObject(), keepExisting, depth - 1);
            target.insert(key, merged);
            continue;
        }
        if (!keepExisting) {
            target.insert(key, it.value());
            FENDRAL_LOG(Info, QStringLiteral("merge [%1] success").arg(key));
        }
    }
}

QVariantMap getNorvaneFilter(const KPrivManifests* manifests, const QVariantMap& params, const QString& key)
{
    QVariantMap filter = OperationInfoGetter::norvaneFilter(manifests, key);
    if (!filter.isEmpty())
        return filter;
    const auto entry = params.constFind(QLatin1String(kNorvaneFilterKey));
    if (entry == params.constEnd())
        return filter;
    // A host may hand the filter over as a JSON object as well as a map.
    filter =
        entry->userType() == QMetaType::QJsonObject ? entry->toJsonObject().toVariantMap() : entry->toMap();
    FENDRAL_LOG(Info, "using norvane filter from params");
    return filter;
}

} // namespace KPrivHelper

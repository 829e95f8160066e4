#include "workflow/config/kprivmanifests.h"

#include "core/logline.h"
#include "workflow/config/kjsonobjectloader.h"
#include "workflow/config/kprivhelper.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

const char kManifestsKey[] = "manifests";
const char kCheckPointKey[] = "privCheckPoint";
const char kTemplateIdKey[] = "wfTemplateId";
const char kKeyPattern[] = "%1_%2";
constexpr int kInheritanceDepth = 20;
constexpr int kMergeDepth = 20;

} // namespace

class KPrivManifests::Data
{
public:
    QJsonObject manifest;
    QString funcId;
    QString position;
};

KPrivManifests::KPrivManifests(const QString& funcId, const QString& position, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Data>())
{
    d->funcId = funcId;
    d->position = position;
}

KPrivManifests::~KPrivManifests() = default;

bool KPrivManifests::setup(const QString& metaPath)
{
    KJsonObjectLoader loader;
    if (!loader.setup(metaPath))
        return false;
    const QJsonObject manifests = loader.value(QLatin1String(kManifestsKey)).toObject();
    if (manifests.isEmpty()) {
        FENDRAL_LOG(Warning, QStringLiteral("manifests object is empty, path=%1").arg(metaPath));
        return false;
    }
    FENDRAL_LOG(Info, QStringLiteral("parse menifests start with funcid=%1, pos=%2, filepath=%3")
                          .arg(d->funcId, d->position, metaPath));
    QJsonObject manifest;
    if (!d->position.isEmpty()) {
        const QString key = QString::fromLatin1(kKeyPattern).arg(d->funcId, d->position);
        manifest = KPrivHelper::parseManifestRawData(manifests, key, kInheritanceDepth);
    }
    if (manifest.isEmpty())
        manifest = KPrivHelper::parseManifestRawData(manifests, d->funcId, kInheritanceDepth);
    d->manifest = manifest;
    return true;
}

void KPrivManifests::merge(const QJsonObject& builtin, bool keepExisting)
{
    FENDRAL_LOG(Info, "start merge config");
    if (builtin.isEmpty()) {
        FENDRAL_LOG(Warning, "target json is empty.");
        return;
    }
    KPrivHelper::recursiveAlterConfig(d->manifest, builtin, keepExisting, kMergeDepth);
    FENDRAL_LOG(Info, QStringLiteral("merge config success, funcid = %1").arg(d->funcId));
}

QString KPrivManifests::getWfTemplateId() const
{
    const QString id = d->manifest.value(QLatin1String(kCheckPointKey))
                           .toObject()
                           .value(QLatin1String(kTemplateIdKey))
                           .toString();
    if (!id.isEmpty())
        FENDRAL_LOG(Info, QStringLiteral("workflow template id was found, funcid=[%1], templateid=[%2]")
                              .arg(d->funcId, id));
    return id;
}

QJsonObject KPrivManifests::manifest() const
{
    return d->manifest;
}

QString KPrivManifests::funcId() const
{
    return d->funcId;
}

QString KPrivManifests::position() const
{
    return d->position;
}

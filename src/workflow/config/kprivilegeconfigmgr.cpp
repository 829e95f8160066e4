#include "workflow/config/kprivilegeconfigmgr.h"

#include "core/logline.h"
#include "workflow/config/kjsonobjectloader.h"
#include "workflow/config/kprivhelper.h"
#include "workflow/config/kprivmanifests.h"
#include "workflow/engine/kworkflowtemplate.h"

#include "vmolite/logging/kxloggerlite.h"
#include "zorplin/pluginresource.h"

#include <QDir>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QPointer>

namespace {

const char kResPackName[] = "ambrelpack";
const char kTemplatesFile[] = "cfgs/templates.json";
const char kManifestsFile[] = "cfgs/privmanifests.json";
const char kTemplatesKey[] = "workflowtemplates";
const char kManifestsKey[] = "manifests";
const char kPluginManifestFile[] = "meta.json";
const char kKeyPattern[] = "%1_%2";
constexpr int kInheritanceDepth = 20;

QString joined(const QString& first, const QString& second)
{
    return QString::fromLatin1(kKeyPattern).arg(first, second);
}

} // namespace

class KPrivilegeConfigMgr::Data
{
public:
    void ensureParseConfig();
    void parseTemplate(const QJsonArray& templates);
    void parseManifests(const QJsonObject& manifests);
    void mergeWithBuiltinCfg(KPrivManifests* manifests, const QString& funcId, const QString& pluginName,
                             const QString& position);

    QMap<QString, QPointer<KWorkflowTemplate>> templates;
    QHash<QString, QJsonObject> builtinManifests;
    QHash<QString, QPointer<KPrivManifests>> manifestCache;
    bool parsed = false;
    QPointer<KPrivilegeConfigMgr> q;
};

void KPrivilegeConfigMgr::Data::ensureParseConfig()
{
    if (parsed)
        return;
    const QString packPath = zorplin::getPluginResourcePath(QLatin1String(kResPackName), QString());
    if (packPath.isEmpty()) {
        FENDRAL_LOG(Warning, "Res pack path is empty!");
        return;
    }
    const QDir pack(packPath);
    KJsonObjectLoader templatesFile;
    if (templatesFile.setup(pack.filePath(QLatin1String(kTemplatesFile))))
        parseTemplate(templatesFile.value(QLatin1String(kTemplatesKey)).toArray());
    KJsonObjectLoader manifestsFile;
    if (manifestsFile.setup(pack.filePath(QLatin1String(kManifestsFile))))
        parseManifests(manifestsFile.value(QLatin1String(kManifestsKey)).toObject());
    parsed = true;
}

void KPrivilegeConfigMgr::Data::parseTemplate(const QJsonArray& templateArray)
{
    if (templateArray.isEmpty()) {
        FENDRAL_LOG(Warning, "workflow templates are empty");
        return;
    }
    for (const QJsonValue& value : templateArray) {
        const QJsonObject object = value.toObject();
        if (object.isEmpty())
            continue;
        auto* workflowTemplate = new KWorkflowTemplate(q.data());
        if (!workflowTemplate->parse(object)) {
            workflowTemplate->deleteLater();
            continue;
        }
        QPointer<KWorkflowTemplate> replaced = templates.value(workflowTemplate->id());
        // Nobody can hold the earlier one yet: the files are read before the first answer.
        if (replaced)
            replaced->deleteLater();
        templates.insert(workflowTemplate->id(), workflowTemplate);
    }
}

void KPrivilegeConfigMgr::Data::parseManifests(const QJsonObject& manifests)
{
    if (manifests.isEmpty()) {
        FENDRAL_LOG(Warning, "manifests is empty");
        return;
    }
    for (auto it = manifests.constBegin(); it != manifests.constEnd(); ++it)
        builtinManifests.insert(it.key(),
                                KPrivHelper::parseManifestRawData(manifests, it.key(), kInheritanceDepth));
}

void KPrivilegeConfigMgr::Data::mergeWithBuiltinCfg(KPrivManifests* manifests, const QString& funcId,
                                                    const QString& pluginName, const QString& position)
{
    const QString keyA = pluginName.isEmpty() ? funcId : joined(pluginName, funcId);
    // Built with an empty position too: such a key ends in "_".
    const QString keyB = joined(keyA, position);
    QString key;
    if (builtinManifests.contains(keyB))
        key = keyB;
    else if (builtinManifests.contains(keyA))
        key = keyA;
    if (key.isEmpty()) {
        FENDRAL_LOG(
            Info, QStringLiteral("manifest with funcid=[%1] and pos=[%2] not found in builtin config. skip!")
                      .arg(funcId, position));
        return;
    }
    FENDRAL_LOG(Info, QStringLiteral("%1 found in builtin config").arg(key));
    FENDRAL_LOG(Info, "merge config whit builtin config");
    manifests->merge(builtinManifests.value(key), true);
}

KPrivilegeConfigMgr::KPrivilegeConfigMgr(QObject* parent)
    : IPrivConfigProvider(parent)
    , d(std::make_unique<Data>())
{
    d->q = this;
}

KPrivilegeConfigMgr::~KPrivilegeConfigMgr() = default;

KWorkflowTemplate* KPrivilegeConfigMgr::getWorkflowTemplate(const QString& id)
{
    d->ensureParseConfig();
    return d->templates.value(id).data();
}

KPrivManifests* KPrivilegeConfigMgr::getManifests(const QString& funcId, const QString& pluginName,
                                                  const QString& position)
{
    d->ensureParseConfig();
    QString lookupKey = position.isEmpty() ? funcId : joined(funcId, position);
    if (!pluginName.isEmpty())
        lookupKey = joined(pluginName, lookupKey);
    // A cached manifest that was destroyed is made again.
    if (KPrivManifests* cached = d->manifestCache.value(lookupKey).data())
        return cached;

    QString metaPath;
    if (!pluginName.isEmpty()) {
        const QString folder = zorplin::getPluginResourcePath(pluginName, QString());
        // An empty folder would resolve the file against the working folder.
        if (folder.isEmpty()) {
            FENDRAL_LOG(Warning, QStringLiteral("plugin resource path is empty, plugin=%1").arg(pluginName));
            return nullptr;
        }
        metaPath = QDir(folder).absoluteFilePath(QLatin1String(kPluginManifestFile));
    }
    auto* manifests = new KPrivManifests(funcId, position, this);
    if (!pluginName.isEmpty() && !manifests->setup(metaPath)) {
        manifests->deleteLater();
        return nullptr;
    }
    d->mergeWithBuiltinCfg(manifests, funcId, pluginName, position);
    d->manifestCache.insert(lookupKey, manifests);
    return manifests;
}

#include "workflow/engine/kworkflowtemplate.h"

#include "core/logline.h"
#include "workflow/config/kprivilegeconfigmgr.h"
#include "workflow/engine/kworkflowengine.h"
#include "workflow/engine/kworkflownode.h"
#include "workflow/engine/workflownodetype.h"
#include "workflow/executors/kuniversalfactory.h"
#include "workflow/tasks/iworkflownodetask.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QPointer>

namespace {

const char kIdKey[] = "id";
const char kDescriptionKey[] = "description";
const char kRootNodeKey[] = "rootnode";
const char kNodesKey[] = "nodes";
const char kTypeKey[] = "type";
const char kRouteRulesKey[] = "routerules";
const char kConditionKey[] = "condition";
const char kTargetKey[] = "target";

// The non-empty objects of an array; anything else in it is skipped.
QList<QJsonObject> objectsOf(const QJsonArray& array)
{
    QList<QJsonObject> objects;
    for (const QJsonValue& value : array) {
        const QJsonObject object = value.toObject();
        if (!object.isEmpty())
            objects.append(object);
    }
    return objects;
}

QString textOf(const QJsonObject& object, const char* key)
{
    return object.value(QLatin1String(key)).toString();
}

wf::WorkflowNodeDefinition nodeFrom(const QJsonObject& object)
{
    wf::WorkflowNodeDefinition node;
    node.id = textOf(object, kIdKey);
    node.type = textOf(object, kTypeKey);
    for (const QJsonObject& rule : objectsOf(object.value(QLatin1String(kRouteRulesKey)).toArray()))
        node.routeRules.append(wf::RouteRule{textOf(rule, kConditionKey), textOf(rule, kTargetKey)});
    return node;
}

} // namespace

class KWorkflowTemplate::Data
{
public:
    enum State
    {
        Unchecked = 0,
        Valid = 1,
        Invalid = 2,
    };

    bool isValid();

    State state = Unchecked;
    QString rootNodeId;
    QString id;
    QString description;
    QMap<QString, wf::WorkflowNodeDefinition> nodes;
    QPointer<KPrivilegeConfigMgr> configMgr;
};

bool KWorkflowTemplate::Data::isValid()
{
    if (state != Unchecked)
        return state == Valid;
    state = Invalid;
    if (id.isEmpty()) {
        FENDRAL_LOG(Warning, "template id is empty");
        return false;
    }
    if (rootNodeId.isEmpty()) {
        FENDRAL_LOG(Warning, "rootNode id is empty");
        return false;
    }
    bool hasRoot = false;
    bool hasEnd = false;
    const QString endName = wf::nodeTypeName(wf::NodeTypeEnd);
    for (const wf::WorkflowNodeDefinition& node : qAsConst(nodes)) {
        if (node.id == rootNodeId)
            hasRoot = true;
        else if (node.type == endName)
            hasEnd = true;
    }
    if (hasRoot && hasEnd) {
        state = Valid;
        return true;
    }
    FENDRAL_LOG(Warning, QStringLiteral("Incompletely template, %1 %2.")
                             .arg(hasRoot ? QString() : QStringLiteral("has no root node"),
                                  hasEnd ? QString() : QStringLiteral("has no end node")));
    return false;
}

KWorkflowTemplate::KWorkflowTemplate(KPrivilegeConfigMgr* configMgr)
    : QObject(configMgr)
    , d(std::make_unique<Data>())
{
    d->configMgr = configMgr;
}

KWorkflowTemplate::~KWorkflowTemplate() = default;

bool KWorkflowTemplate::parse(const QJsonObject& object)
{
    d->state = Data::Unchecked;
    d->description = textOf(object, kDescriptionKey);
    d->id = textOf(object, kIdKey);
    d->rootNodeId = textOf(object, kRootNodeKey);
    d->nodes.clear();
    for (const QJsonObject& nodeObject : objectsOf(object.value(QLatin1String(kNodesKey)).toArray())) {
        wf::WorkflowNodeDefinition node = nodeFrom(nodeObject);
        d->nodes.insert(node.id, node);
    }
    return d->isValid();
}

bool KWorkflowTemplate::isValid() const
{
    return d->isValid();
}

KWorkflowEngine* KWorkflowTemplate::buildWorkflow(const qlx::priv::WorkflowParam& param, QObject* parent)
{
    if (!isValid())
        return nullptr;
    KPrivManifests* manifests =
        d->configMgr ? d->configMgr->getManifests(param.funcId, param.pluginName, param.position) : nullptr;
    auto* engine = new KWorkflowEngine(std::make_shared<wf::KWorkflowContext>(param, manifests), parent);
    engine->setRootNodeId(d->rootNodeId);
    for (const wf::WorkflowNodeDefinition& definition : qAsConst(d->nodes)) {
        auto* node = new KWorkflowNode(definition, engine);
        if (IWorkflowNodeTask* task =
                KUniversalFactory<IWorkflowNodeTask>::createInstance(node->typeName(), parent)) {
            task->setContext(engine->context());
            node->setTask(task);
        } else {
            FENDRAL_LOG(Warning, QStringLiteral("create node task failed, nodeid=%1, nodetype=%2")
                                     .arg(definition.id, definition.type));
        }
        engine->addNode(definition.id, node);
    }
    return engine;
}

QString KWorkflowTemplate::id() const
{
    return d->id;
}

QString KWorkflowTemplate::description() const
{
    return d->description;
}

QString KWorkflowTemplate::rootNodeId() const
{
    return d->rootNodeId;
}

QMap<QString, wf::WorkflowNodeDefinition> KWorkflowTemplate::nodes() const
{
    return d->nodes;
}

KPrivilegeConfigMgr* KWorkflowTemplate::configMgr() const
{
    return d->configMgr.data();
}

#include "workflow/engine/kworkflowengine.h"

#include "core/logline.h"
#include "workflow/engine/kworkflownode.h"
#include "workflow/engine/workflownodetype.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QMap>
#include <QPointer>
#include <QSet>

namespace {

constexpr int kEmptyNodeIdError = -894;
const char kEmptyNodeIdMessage[] = "can not execute node task with empty node id";
constexpr int kNullNodeError = -895;
const char kNullNodeMessage[] = "node is null when response";
constexpr int kNodeNotFoundError = -896;
constexpr int kEmptyRootError = -897;
const char kEmptyRootMessage[] = "root node id is empty";
// A node run twice would wait for a task that has reported already.
constexpr int kRouteLoopError = -899;
const char kAlreadyStartedMessage[] = "workflow has already started";
const char kCompletedMessage[] = "lead to end node, workflow has been completed successfully.";

} // namespace

class KWorkflowEngine::Data
{
public:
    KWorkflowNode* fetchNode(const QString& id) const;

    QMap<QString, QPointer<KWorkflowNode>> nodes;
    QString rootNodeId;
    std::shared_ptr<wf::KWorkflowContext> context;
    QPointer<KWorkflowEngine> self;
    qlx::priv::WorkflowResult result;
    QSet<QString> executed;
    bool started = false;
};

KWorkflowNode* KWorkflowEngine::Data::fetchNode(const QString& id) const
{
    const auto it = nodes.constFind(id);
    if (it == nodes.cend()) {
        FENDRAL_LOG(Error, QStringLiteral("node[%1] not found").arg(id));
        return nullptr;
    }
    return it.value().data();
}

KWorkflowEngine::KWorkflowEngine(std::shared_ptr<wf::KWorkflowContext> context, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Data>())
    , m_answer(
          "KWorkflowEngine::finish",
          [this](const qlx::priv::WorkflowResult& result) { Q_EMIT finished(result, {}); }, this)
{
    d->context = std::move(context);
    d->self = this;
}

KWorkflowEngine::~KWorkflowEngine() = default;

void KWorkflowEngine::addNode(const QString& id, KWorkflowNode* node)
{
    d->nodes.insert(id, node);
    FENDRAL_LOG(Info, QStringLiteral("add node to workflow success, id = %1").arg(id));
}

void KWorkflowEngine::setRootNodeId(const QString& id)
{
    d->rootNodeId = id;
}

QString KWorkflowEngine::rootNodeId() const
{
    return d->rootNodeId;
}

std::shared_ptr<wf::KWorkflowContext> KWorkflowEngine::context() const
{
    return d->context;
}

bool KWorkflowEngine::start()
{
    if (d->started) {
        errorMessage = QString::fromLatin1(kAlreadyStartedMessage);
        FENDRAL_LOG(Error, errorMessage);
        return false;
    }
    d->started = true;
    // A run that ends inside this call (an end root, a task reporting at once) answers later.
    const AnswerStartScope scope = m_answer.startScope();
    if (d->rootNodeId.isEmpty()) {
        errorCode = kEmptyRootError;
        errorMessage = QString::fromLatin1(kEmptyRootMessage);
        FENDRAL_LOG(Error, errorMessage);
        m_answer.cancel();
        return false;
    }
    FENDRAL_LOG(Info, QStringLiteral("workflow start, first id=%1").arg(d->rootNodeId));
    if (!executeNode(d->rootNodeId)) {
        FENDRAL_LOG(Error, errorMessage);
        m_answer.cancel();
        return false;
    }
    return true;
}

bool KWorkflowEngine::executeNode(const QString& id)
{
    if (id.isEmpty()) {
        errorCode = kEmptyNodeIdError;
        errorMessage = QString::fromLatin1(kEmptyNodeIdMessage);
        return false;
    }
    KWorkflowNode* node = d->fetchNode(id);
    if (!node) {
        errorCode = kNodeNotFoundError;
        errorMessage = QStringLiteral("workflow node [%1] not found").arg(id);
        return false;
    }
    if (d->executed.contains(id)) {
        errorCode = kRouteLoopError;
        errorMessage = QStringLiteral("route loops back to node [%1]").arg(id);
        return false;
    }
    d->executed.insert(id);
    const KWorkflowNode::Callback callback(this, &KWorkflowEngine::onExecuteResponese);
    if (!node->execute(callback)) {
        errorCode = node->errorCode;
        errorMessage = node->errorMessage;
        return false;
    }
    return true;
}

void KWorkflowEngine::onExecuteResponese(KWorkflowNode* node)
{
    // A node answering after the run ended starts nothing more.
    if (!m_answer.isOpen())
        return;
    qlx::priv::WorkflowResult result;
    if (!node) {
        result.errorCode = kNullNodeError;
        result.message = QString::fromLatin1(kNullNodeMessage);
        FENDRAL_LOG(Error, result.message);
    } else if (node->type() == wf::NodeTypeEnd) {
        result = d->result;
        if (result.message.isEmpty())
            result.message = QString::fromLatin1(kCompletedMessage);
        FENDRAL_LOG(Info, result.message);
    } else {
        const wf::NodeTaskResult last = node->lastResult();
        d->result.result = last.result;
        d->result.data = last.data;
        d->result.errorCode = last.errorCode;
        d->result.message = last.message;
        if (executeNode(node->nextNodeId()))
            return;
        result.errorCode = errorCode;
        result.message = errorMessage;
        FENDRAL_LOG(Error, result.message);
    }
    finish(result);
}

void KWorkflowEngine::finish(const qlx::priv::WorkflowResult& result)
{
    m_answer.finish(result);
}

/*
 * Finds the workflow template for the stored request, builds an engine from it and starts it; the
 * engine's finished signal is then passed on as the executor's own result. run() relies on init()
 * for the request, provider and manifest. When it fails, it leaves a code and text in the
 * inherited error fields, which errorResult() packs into a WorkflowResult.
 */
#include "workflow/executors/kworkflowexecutor.h"

#include "core/logline.h"
#include "workflow/config/iprivconfigprovider.h"
#include "workflow/config/kprivmanifests.h"
#include "workflow/engine/kworkflowengine.h"
#include "workflow/engine/kworkflowtemplate.h"

#include "vmolite/logging/kxloggerlite.h"

namespace {

const char kFactoryId[] = "class IAsyncExecutor.class KWorkflowExecutor";
const char kDefaultTemplateId[] = "standard_operation_flow";
constexpr int kNoWorkflowError = -898;
const char kNoEngineMessage[] = "create workflow engine failed";

} // namespace

KWorkflowExecutor::KWorkflowExecutor(QObject* parent)
    : IAsyncExecutor(parent)
{}

KWorkflowExecutor::~KWorkflowExecutor() = default;

QString KWorkflowExecutor::factoryId()
{
    return QString::fromLatin1(kFactoryId);
}

QString KWorkflowExecutor::defaultTemplateId()
{
    return QString::fromLatin1(kDefaultTemplateId);
}

QVariant KWorkflowExecutor::errorResult()
{
    qlx::priv::WorkflowResult result;
    result.result = -1;
    result.errorCode = errorCode;
    result.message = errorMessage;
    return QVariant::fromValue(result);
}

bool KWorkflowExecutor::run(const QVariant& /*param*/)
{
    const qlx::priv::WorkflowParam& param = request();
    // A live engine is reused: a second run() skips the template lookup and starts the engine
    // built from the earlier request.
    if (!m_engine) {
        IPrivConfigProvider* provider = configProvider();
        QString templateId;
        KWorkflowTemplate* workflow = nullptr;
        if (provider) {
            templateId = manifests() ? manifests()->getWfTemplateId() : QString();
            if (templateId.isEmpty()) {
                templateId = defaultTemplateId();
                FENDRAL_LOG(Info, QStringLiteral("funcid=[%1], pluginname=[%2], can not find workflow "
                                                 "template id in manifest, using default workflow[%3]")
                                      .arg(param.funcId, param.pluginName, templateId));
            }
            workflow = provider->getWorkflowTemplate(templateId);
        }
        // Covers both a missing provider, where templateId is still empty in the message, and an
        // id the provider has no template for, the default one included.
        if (!workflow) {
            errorCode = kNoWorkflowError;
            errorMessage =
                QStringLiteral("can not found workflow template with templateid [%1], funcid=[%2], pos=[%3]")
                    .arg(templateId, param.funcId, param.position);
            FENDRAL_LOG(Error, errorMessage);
            return false;
        }
        m_engine = workflow->buildWorkflow(param, this);
        if (m_engine) {
            // Connected before start(), so a workflow that finishes inside start() is still
            // reported.
            connect(m_engine.data(), &KWorkflowEngine::finished, this, &KWorkflowExecutor::onWorkflowFinished,
                    Qt::UniqueConnection);
        }
    }
    if (m_engine) {
        if (m_engine->start())
            return true;
        // Copied so that errorResult() reports the engine's own reason.
        errorCode = m_engine->errorCode;
        errorMessage = m_engine->errorMessage;
        return false;
    }
    // Reached when buildWorkflow() gave no engine. The code is the same as for a missing template,
    // so only the message tells the two apart.
    errorCode = kNoWorkflowError;
    errorMessage = QString::fromLatin1(kNoEngineMessage);
    FENDRAL_LOG(Error, errorMessage);
    return false;
}

void KWorkflowExecutor::onWorkflowFinished(const qlx::priv::WorkflowResult& result)
{
    finish(QVariant::fromValue(result));
}

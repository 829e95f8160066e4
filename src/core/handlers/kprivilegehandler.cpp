#include "core/handlers/kprivilegehandler.h"

#include "core/answeronce.h"
#include "webbridge/kjobjnorvanehandler.h"

#include "tuning/moduleknobs.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <memory>

namespace {

const char kAnswerName[] = "KPrivilegeHandler::checkAIPrivilegeForbid";

// The AI-usage notice of the JS handler.
void noticeCheck(const QVariantMap& params, std::function<void(bool)> answer)
{
    KJObjNorVaneHandler::instance()->checkAIPrivilegeForbid(params, std::move(answer));
}

} // namespace

KPrivilegeHandler::KPrivilegeHandler(QObject* parent)
    : QObject(parent)
{}

KPrivilegeHandler::~KPrivilegeHandler() = default;

bool KPrivilegeHandler::checkAIPrivilegeForbid(const QVariantMap& params)
{
    // No parent: deleted later by this call, guarded because a quit may take it first.
    QPointer<QEventLoop> loop = new QEventLoop;
    // Shared: the answer may come after this call returned.
    auto allowed = std::make_shared<bool>(false);
    const AnswerOnce<bool> answer(kAnswerName, [allowed](bool value) { *allowed = value; });
    answer.onEnd([loop] {
        if (loop)
            loop->exit(0);
    });
    {
        // An answer inside the check comes on a later turn, inside the wait below.
        const AnswerStartScope starting = answer.startScope();
        // The knob's check when one is set (tests), else the notice.
        const AIPrivilegeCheck check = platform::tuning::aiUsageCheck().get();
        auto give = [answer](bool value) { answer.finish(value); };
        if (check)
            check(params, give);
        else
            noticeCheck(params, give);
    }
    if (loop && !QCoreApplication::closingDown())
        loop->exec();
    if (loop)
        loop->deleteLater();
    return *allowed;
}

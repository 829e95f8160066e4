#include "core/handlers/kprivilegehandler.h"

#include "core/logline.h"
#include "webbridge/kjobjnorvanehandler.h"

#include "vmolite/kxloggerlite.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

KPrivilegeHandler::AIPrivilegeCheck& aiPrivilegeCheck()
{
    static KPrivilegeHandler::AIPrivilegeCheck check;
    return check;
}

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

void KPrivilegeHandler::setAIPrivilegeCheck(AIPrivilegeCheck check)
{
    aiPrivilegeCheck() = std::move(check);
}

bool KPrivilegeHandler::checkAIPrivilegeForbid(const QVariantMap& params)
{
    struct Answer
    {
        bool allowed = false;
        bool given = false;
    };
    // No parent: deleted later by this call, guarded because a quit may take it first.
    QPointer<QEventLoop> loop = new QEventLoop;
    // Shared: the answer may come after this call returned.
    auto answer = std::make_shared<Answer>();
    auto answerFunction = [loop, answer](bool allowed) {
        answer->allowed = allowed;
        answer->given = true;
        if (loop && loop->isRunning())
            loop->exit(0);
    };
    const AIPrivilegeCheck check = aiPrivilegeCheck();
    if (check)
        check(params, answerFunction);
    else
        noticeCheck(params, answerFunction);
    // An answer inside the call would leave the loop waiting for nothing.
    if (loop && !answer->given)
        loop->exec();
    if (loop)
        loop->deleteLater();
    return answer->allowed;
}

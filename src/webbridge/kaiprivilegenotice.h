#pragma once

#include "ambrel/norvanestatus.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class QObject;

// One AI-usage check, from its request to its one answer: the notice
// configured for the user ("AIQYFJ1001") is asked from the older client and,
// depending on it, the check answers at once or after the notice dialog
// closed. The answer is always delivered on a later turn, exactly once (an
// empty answer function is never called).
class KAIPrivilegeNotice
{
public:
    using Answer = std::function<void(bool bContinue)>;

    // `receiver` guards the older client's answer (the JS handler).
    static void start(QObject* receiver, const QVariantMap& params, Answer answer);

    // The dialog type's report name: 0 "waring", 1 "short_term", 2 "forever",
    // 3 "privilege_limit", any other "waring".
    static QString typeName(int type);

    // What one check holds until it answered; shared by the request's
    // callback and the dialog's finished handler.
    struct State;

private:
    static void decide(const std::shared_ptr<State>& state, NorVaneStatus status,
                       const QList<QJsonObject>& objects);
    static void showDialog(const std::shared_ptr<State>& state, const QJsonObject& configuration);
    static void close(const std::shared_ptr<State>& state, int doneButton);
    static void finish(const std::shared_ptr<State>& state, bool bContinue);
};

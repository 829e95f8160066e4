#include "workflow/engine/router.h"

#include "core/logline.h"

#include "vmolite/logging/kxloggerlite.h"

#include <QRegularExpression>

namespace {

const char kDefaultCondition[] = "default";

} // namespace

QString Router::determineNext(const QList<wf::RouteRule>& rules, const wf::NodeTaskResult& result)
{
    static const QRegularExpression blanks(QStringLiteral("[\\s]"));
    const QString expected = QStringLiteral("${%1}==%2").arg(result.key, result.value);
    QString fallback;
    bool hasDefault = false;
    for (const wf::RouteRule& rule : rules) {
        QString condition = rule.condition;
        condition.remove(blanks);
        if (condition == expected)
            return rule.target;
        if (rule.condition == QLatin1String(kDefaultCondition)) {
            fallback = rule.target;
            hasDefault = true;
        }
    }
    if (!hasDefault) {
        FENDRAL_LOG(
            Warning,
            QStringLiteral("determine target node failed, variables:{%1,%2}").arg(result.key, result.value));
    }
    return fallback;
}

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

// Test controls of the host's operation strategy (KOperationStrategyProxy).
namespace platform {
namespace testing {

// One message as the strategy received it. The values are read for the show-dialog
// message only, by the argument type names the host expects.
struct StrategyCall
{
    int type = 0;
    QStringList argumentNames; // of the ten arguments, empty names included
    QPointer<QWidget> parent;
    QString key;
    QPointer<QObject> receiver;
    QString method;
    QVariantMap extParams;
};

// Whether the application has a strategy at all; true by default.
void setOperationStrategyAvailable(bool available);
bool operationStrategyAvailable();
// What Invoke answers; true by default.
void setOperationStrategyAccepts(bool accepts);
bool operationStrategyAccepts();
// When set, an accepted show-dialog message is answered with `result` on a
// later turn by calling the named slot; by default nothing answers.
void setOperationStrategyAnswer(int result);
void clearOperationStrategyAnswer();
bool operationStrategyAnswers(int* result);

QList<StrategyCall> operationStrategyCalls();
void recordOperationStrategyCall(const StrategyCall& call);

// Back to the defaults above, with no recorded calls.
void resetOperationStrategy();

} // namespace testing
} // namespace platform

#pragma once

#include <QGenericArgument>
#include <QObject>

// Messages the host's operation strategy understands.
enum KOperationStrategyMsgType : int
{
    // Show the operation dialog of a channel code in the host's own way; the
    // host answers by calling the named slot (int result) on the given object.
    KOperationStrategyMsgShowOperationDialog = 522,
};

// The host's operation strategy: the suite's way of running operation content
// without the module's panels. The stand-in records each message and, for a
// show-dialog message, answers as a test or the sample host set it up
// (platform::testing, strategytesting.h).
class KOperationStrategyProxy : public QObject
{
    Q_OBJECT

public:
    explicit KOperationStrategyProxy(QObject* parent = nullptr);
    ~KOperationStrategyProxy() override;

    // False when the host does not take the message.
    virtual bool Invoke(KOperationStrategyMsgType type, QGenericArgument a0 = QGenericArgument(nullptr),
                        QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                        QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                        QGenericArgument a5 = QGenericArgument(), QGenericArgument a6 = QGenericArgument(),
                        QGenericArgument a7 = QGenericArgument(), QGenericArgument a8 = QGenericArgument(),
                        QGenericArgument a9 = QGenericArgument());
};

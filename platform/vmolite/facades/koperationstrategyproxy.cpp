#include "vmolite/facades/koperationstrategyproxy.h"

#include "testing/strategytesting.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

using platform::testing::StrategyCall;

namespace {

template <typename T> T argumentValue(const QGenericArgument& argument, const char* typeName)
{
    if (!argument.data() || qstrcmp(argument.name(), typeName) != 0)
        return T();
    return *static_cast<const T*>(argument.data());
}

} // namespace

KOperationStrategyProxy::KOperationStrategyProxy(QObject* parent)
    : QObject(parent)
{}

KOperationStrategyProxy::~KOperationStrategyProxy() = default;

bool KOperationStrategyProxy::Invoke(KOperationStrategyMsgType type, QGenericArgument a0, QGenericArgument a1,
                                     QGenericArgument a2, QGenericArgument a3, QGenericArgument a4,
                                     QGenericArgument a5, QGenericArgument a6, QGenericArgument a7,
                                     QGenericArgument a8, QGenericArgument a9)
{
    const QGenericArgument arguments[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9};
    StrategyCall call;
    call.type = type;
    for (const QGenericArgument& argument : arguments)
        call.argumentNames.append(QString::fromLatin1(argument.name() ? argument.name() : ""));
    if (type == KOperationStrategyMsgShowOperationDialog) {
        call.parent = argumentValue<QPointer<QWidget>>(a0, "QPointer<QWidget>");
        call.key = argumentValue<QString>(a1, "const QString&");
        call.receiver = argumentValue<QPointer<QObject>>(a2, "QPointer<QObject>");
        call.method = argumentValue<QString>(a3, "const QString&");
        call.extParams = argumentValue<QVariantMap>(a4, "const QVariantMap&");
    }
    platform::testing::recordOperationStrategyCall(call);
    if (!platform::testing::operationStrategyAccepts())
        return false;

    int result = 0;
    if (type == KOperationStrategyMsgShowOperationDialog &&
        platform::testing::operationStrategyAnswers(&result)) {
        QPointer<QObject> receiver = call.receiver;
        const QByteArray method = call.method.toLatin1();
        QTimer::singleShot(0, this, [receiver, method, result]() {
            if (receiver)
                QMetaObject::invokeMethod(receiver.data(), method.constData(), Qt::DirectConnection,
                                          Q_ARG(int, result));
        });
    }
    return true;
}

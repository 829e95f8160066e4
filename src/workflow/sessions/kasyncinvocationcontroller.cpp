/*
 * Queues a task on the application object, whose thread runs it later; an empty task is dropped.
 */
#include "workflow/sessions/kasyncinvocationcontroller.h"

#include <QCoreApplication>
#include <QMetaObject>

void postToApplication(std::function<void()> task)
{
    if (!task)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        task();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(task), Qt::QueuedConnection);
}

/*
 * Counts this process's threads by name, from the folder the kernel keeps for each one under
 * /proc/self/task.
 */
#include "support/processthreads.h"

#include <QDir>
#include <QFile>

namespace testsupport {

int threadsNamed(const QByteArray& prefix)
{
    int count = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        // A thread can end between the listing and this open; it is then left out of the count.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith(prefix))
            ++count;
    }
    return count;
}

} // namespace testsupport

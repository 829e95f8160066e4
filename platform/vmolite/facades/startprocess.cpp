#include "vmolite/facades/startprocess.h"

#include "qlx/kprocess.h"

#include <QProcess>

namespace vmolite {

bool startProcess(const QString& program, const QString& argumentText)
{
    return qlx::brevo::KProcess::StartDetach(program, QProcess::splitCommand(argumentText), QString());
}

} // namespace vmolite

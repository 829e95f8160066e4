#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qlx {
namespace brevo {

// The suite runtime's process helpers.
class KProcess
{
public:
    // Starts `program` with `arguments` (passed as they are, no shell) in
    // `workingDirectory` (empty: the current one), detached from the caller.
    // The child's home folder is the suite's (qlx::dirs::officeHome). True when
    // it started; `pid` (may be null) receives its process id.
    static bool StartDetach(const QString& program, const QStringList& arguments,
                            const QString& workingDirectory, qint64* pid = nullptr);

    // The suite's check of an address that is to be opened outside: only
    // http and https addresses with a host pass.
    static bool checkUrl(const QString& url);
};

} // namespace brevo
} // namespace qlx

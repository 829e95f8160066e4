#include "host/kappcommandinterface.h"

#include "testing/hosttesting.h"
#include "vmolite/logging/kxloggerlite.h"

#include <algorithm>

namespace {

const wchar_t kLogTag[] = L"host";
// A code is a short name; a longer text is cut in the log line.
constexpr int kMaxLoggedCodeLength = 64;

// The host's own functions a configuration may name. They do nothing here
// beyond being announced by commandExecuted.
const char* const kBuiltInCommands[] = {
    "FileNew", "FileOpen", "FileSaveAs", "FilePrint", "TemplateCenter", "CloudBackup", "ShowHelp",
};

QString loggable(const QString& code)
{
    // Cutting comes before replacing, so a 70-character code logs as its first 64 characters plus
    // "...". A line feed becomes "?", which keeps the entry on one line.
    QString text = code.left(kMaxLoggedCodeLength);
    std::replace_if(
        text.begin(), text.end(), [](QChar c) { return !c.isPrint(); }, QLatin1Char('?'));
    return code.size() > kMaxLoggedCodeLength ? text + QStringLiteral("...") : text;
}

} // namespace

KAppCommandInterface::KAppCommandInterface(QObject* parent)
    : QObject(parent)
{
    // Built-in codes get an empty function: present in the table, hence known, but with nothing to
    // run.
    for (const char* code : kBuiltInCommands)
        m_commands.insert(QLatin1String(code), {});
}

bool KAppCommandInterface::executeCommand(const QString& funcCode)
{
    const auto command = m_commands.constFind(funcCode);
    const bool known = command != m_commands.cend();
    platform::testing::recordCommand({funcCode, known});
    if (!known) {
        const QString line = QStringLiteral("[KAppCommandInterface::executeCommand] refused unknown "
                                            "function code: \"%1\"")
                                 .arg(loggable(funcCode));
        KxLoggerLite::writeMsg(KxLoggerLite::Warning(), kLogTag, line.toStdWString().c_str());
        return false;
    }
    const QString line =
        QStringLiteral("[KAppCommandInterface::executeCommand] function code: \"%1\"").arg(funcCode);
    KxLoggerLite::writeInfo(kLogTag, line.toStdWString().c_str());
    // A copy, because the function may itself call registerCommand and change the table under the
    // iterator. Calling an empty function would throw, hence the test.
    const std::function<void()> run = command.value();
    if (run)
        run();
    Q_EMIT commandExecuted(funcCode);
    return true;
}

void KAppCommandInterface::registerCommand(const QString& funcCode, std::function<void()> run)
{
    if (!funcCode.isEmpty())
        m_commands.insert(funcCode, std::move(run));
}

bool KAppCommandInterface::isKnown(const QString& funcCode) const
{
    return m_commands.contains(funcCode);
}

QStringList KAppCommandInterface::knownCommands() const
{
    QStringList codes = m_commands.keys();
    codes.sort();
    return codes;
}

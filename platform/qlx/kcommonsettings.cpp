/*
 * Reads and writes single values in one of two INI files, chosen by scope. A QSettings object is
 * made for each call, so the path follows the current home folder and a write is flushed when that
 * object ends.
 */
#include "qlx/kcommonsettings.h"

#include "qlx/dirs.h"

#include <QDir>
#include <QSettings>

namespace qlx {

namespace {

const char kUserFile[] = "commonsettings.ini";
const char kMachineFile[] = "commonsettings-machine.ini";

} // namespace

KCommonSettings::KCommonSettings(Scope scope)
    : m_scope(scope)
{}

QString KCommonSettings::filePath(Scope scope)
{
    return QDir(dirs::officeHome())
        .filePath(QString::fromLatin1(scope == UserScope ? kUserFile : kMachineFile));
}

quint64 KCommonSettings::uint64Value(const QString& key, quint64 defaultValue) const
{
    const QSettings settings(filePath(m_scope), QSettings::IniFormat);
    const QVariant value = settings.value(key);
    if (!value.isValid())
        return defaultValue;
    bool ok = false;
    // Parsing the text form accepts numbers stored as strings: " 42 " reads as 42, while "abc"
    // gives the default.
    const quint64 number = value.toString().trimmed().toULongLong(&ok);
    return ok ? number : defaultValue;
}

void KCommonSettings::setValue(const QString& key, const QVariant& value)
{
    QSettings settings(filePath(m_scope), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace qlx

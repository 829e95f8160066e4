/*
 * Keeps string registry values in QSettings INI files, one file per hive. Each function that takes
 * a key opens its own store, enters the group made from the key path and drops the store on
 * return, so nothing is held here between calls.
 */
#include "win/winregistry.h"

#include "qlx/dirs.h"

#include <QSettings>

namespace win {

namespace {

QString groupOf(const QString& key)
{
    QString group = key;
    // QSettings nests groups at '/', so "Software\Foo" becomes group "Foo" inside "Software".
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group;
}

} // namespace

Hive hiveFromName(const QString& name)
{
    // A name without MACHINE, other than exactly "HKLM", falls to the current user.
    return name.contains(QLatin1String("MACHINE"), Qt::CaseInsensitive) || name == QLatin1String("HKLM")
               ? Hive::LocalMachine
               : Hive::CurrentUser;
}

QString registryFilePath(Hive hive)
{
    return qlx::dirs::officeHome() + QStringLiteral("/registry/%1.ini")
                                         .arg(hive == Hive::CurrentUser
                                                  ? QStringLiteral("HKEY_CURRENT_USER")
                                                  : QStringLiteral("HKEY_LOCAL_MACHINE"));
}

bool regKeyExists(Hive hive, const QString& key)
{
    QSettings store(registryFilePath(hive), QSettings::IniFormat);
    store.beginGroup(groupOf(key));
    return !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
}

bool regQueryString(Hive hive, const QString& key, const QString& valueName, int bufferBytes, QString* value)
{
    QSettings store(registryFilePath(hive), QSettings::IniFormat);
    store.beginGroup(groupOf(key));
    if (!store.contains(valueName))
        return false;
    const QString text = store.value(valueName).toString();
    // "abc" needs (3 + 1) * 2 = 8 bytes, so a buffer of 8 passes and one of 7 fails.
    const int neededBytes = (text.size() + 1) * int(sizeof(char16_t));
    if (neededBytes > bufferBytes)
        return false; // ERROR_MORE_DATA
    if (value)
        *value = text;
    return true;
}

bool regSetString(Hive hive, const QString& key, const QString& valueName, const QString& value)
{
    QSettings store(registryFilePath(hive), QSettings::IniFormat);
    store.beginGroup(groupOf(key));
    store.setValue(valueName, value);
    // Writes now, so that status() below reflects a failed write.
    store.sync();
    return store.status() == QSettings::NoError;
}

} // namespace win

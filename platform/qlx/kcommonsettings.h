#pragma once

#include <QString>
#include <QVariant>

namespace qlx {

// The settings the suite's components share, such as when each was last used.
// Each scope is an INI file in the home folder.
class KCommonSettings
{
public:
    enum Scope
    {
        UserScope,
        MachineScope
    };

    explicit KCommonSettings(Scope scope = UserScope);

    // The value under `key`; `defaultValue` when absent or not an unsigned number.
    quint64 uint64Value(const QString& key, quint64 defaultValue = 0) const;
    void setValue(const QString& key, const QVariant& value);

    static QString filePath(Scope scope);

private:
    Scope m_scope;
};

} // namespace qlx

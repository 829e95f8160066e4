#pragma once

#include "qlx/kpluginssettings.h"

#include <QString>
#include <QVariant>

// The suite's plug-in settings as its older components use them: the same
// per-user store as qlx::KPluginsSettings. The flags of the constructor and of
// setValue are the suite's (whether to share the object, whether to write at
// once); here every change is written when the object ends or on sync().
class TLMPluginsSettings
{
public:
    explicit TLMPluginsSettings(bool shared = false);

    void beginGroup(const QString& prefix);
    void endGroup();
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    void setValue(const QString& key, const QVariant& value, bool flush = false);
    void sync();

private:
    qlx::KPluginsSettings m_settings;
};

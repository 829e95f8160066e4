/*
 * Forwards each call to a user-scope KPluginsSettings object; the constructor's flag is ignored,
 * so every instance has its own.
 */
#include "qlx/tlmpluginssettings.h"

TLMPluginsSettings::TLMPluginsSettings(bool /*shared*/)
    : m_settings(qlx::KPluginsSettings::UserScope)
{}

void TLMPluginsSettings::beginGroup(const QString& prefix)
{
    m_settings.beginGroup(prefix);
}

void TLMPluginsSettings::endGroup()
{
    m_settings.endGroup();
}

QVariant TLMPluginsSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return m_settings.value(key, defaultValue);
}

void TLMPluginsSettings::setValue(const QString& key, const QVariant& value, bool flush)
{
    m_settings.setValue(key, value);
    // The sync covers the whole object, so changes set earlier without flush are written too.
    if (flush)
        m_settings.sync();
}

void TLMPluginsSettings::sync()
{
    m_settings.sync();
}

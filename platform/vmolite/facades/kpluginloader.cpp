#include "vmolite/facades/kpluginloader.h"

#include "qlx/pluginmodule.h"

#include <QFileInfo>
#include <QMetaObject>

KPluginLoader::KPluginLoader(const QString& name, const QString& subName, QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_subName(subName)
{}

KPluginLoader::~KPluginLoader() = default;

void KPluginLoader::load(int mode)
{
    Q_UNUSED(mode)
    QMetaObject::invokeMethod(this, &KPluginLoader::finishLoad, Qt::QueuedConnection);
}

QString KPluginLoader::pluginDirPath() const
{
    return m_module ? QFileInfo(m_module->fileName()).absolutePath() : QString();
}

void KPluginLoader::finishLoad()
{
    m_module = m_name.isEmpty() ? nullptr : qlx::loadPluginModule(m_name, m_name);
    if (m_module)
        Q_EMIT pluginLoadSuccess();
    else
        Q_EMIT pluginLoadFailed();
}

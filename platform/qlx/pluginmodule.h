#pragma once

#include <QFunctionPointer>
#include <QString>

#include <memory>

class QLibrary;

namespace qlx {

// A plug-in library loaded by name. It stays loaded to the end of the process.
class PluginModule
{
public:
    explicit PluginModule(std::unique_ptr<QLibrary> library);
    ~PluginModule();

    QFunctionPointer resolve(const char* symbol) const;
    QString fileName() const;

private:
    std::unique_ptr<QLibrary> m_library;
};

// Finds the plug-in `name` ("solvix" loads libsolvix.so) in the plug-in folder,
// or in its sub-folder `subFolder`, and loads it once. Null when it is missing
// or does not load.
PluginModule* loadPluginModule(const QString& name, const QString& subFolder);

// The plug-in folder: the platform library's folder + "/plugins" unless set.
QString pluginFolder();

} // namespace qlx

#pragma once

#include "ambrel/ambrelexports.h"

#include <QLibrary>
#include <QString>

// The module loaded at run time, with its four exports resolved by name.
class ModuleBinding
{
public:
    explicit ModuleBinding(const QString& path);

    bool load();
    QString errorString() const { return m_library.errorString(); }
    QString fileName() const { return m_library.fileName(); }

    InitModuleFn initModule = nullptr;
    CreateHandlerGetterFn createHandlerGetter = nullptr;
    GetAppOperationPanelMgrFn getAppOperationPanelMgr = nullptr;
    GetExtensionJsApiObjFn getExtensionJsApiObj = nullptr;

private:
    QLibrary m_library;
};

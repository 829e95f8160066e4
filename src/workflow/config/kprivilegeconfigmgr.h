#pragma once

#include "workflow/config/iprivconfigprovider.h"

#include <memory>

// The workflow configuration: the templates and built-in manifests of the
// resource pack, read on the first request once the pack's folder is known,
// and the manifests made per function, position and plug-in, kept for the
// manager's lifetime. GUI thread only.
class KPrivilegeConfigMgr : public IPrivConfigProvider
{
    Q_OBJECT

public:
    explicit KPrivilegeConfigMgr(QObject* parent = nullptr);
    ~KPrivilegeConfigMgr() override;

    KWorkflowTemplate* getWorkflowTemplate(const QString& id) override;
    KPrivManifests* getManifests(const QString& funcId, const QString& pluginName,
                                 const QString& position) override;

private:
    class Data;
    std::unique_ptr<Data> d;
};

#pragma once

#include "ambrel/workflowparam.h"
#include "workflow/engine/workflownodedefinition.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class KPrivilegeConfigMgr;
class KWorkflowEngine;

// One workflow template of the resource pack: its nodes, their types and
// routes, under a template id.
class KWorkflowTemplate : public QObject
{
    Q_OBJECT

public:
    // The manager, when given, is also the template's Qt parent.
    explicit KWorkflowTemplate(KPrivilegeConfigMgr* configMgr);
    ~KWorkflowTemplate() override;

    // Reads one template object of the templates file; answers isValid().
    bool parse(const QJsonObject& object);
    // Whether the template has an id, a root node and another node of type
    // "end"; checked once, the failure logged once.
    bool isValid() const;

    // A new engine (child of `parent`) for one run of the template on `param`,
    // its nodes' tasks made by the node-task factory as children of `parent`;
    // null for an invalid template.
    KWorkflowEngine* buildWorkflow(const qlx::priv::WorkflowParam& param, QObject* parent);

    QString id() const;
    QString description() const;
    QString rootNodeId() const;
    QMap<QString, wf::WorkflowNodeDefinition> nodes() const;
    KPrivilegeConfigMgr* configMgr() const;

private:
    class Data;
    std::unique_ptr<Data> d;
};

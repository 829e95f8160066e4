#pragma once

#include "core/ambreltestexport.h"
#include "workflow/workflownodedefinition.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class KPrivilegeConfigMgr;

// One workflow template of the resource pack: its nodes, their types and
// routes, under a template id.
class AMBREL_TEST_EXPORT KWorkflowTemplate : public QObject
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

    QString id() const;
    QString description() const;
    QString rootNodeId() const;
    QMap<QString, wf::WorkflowNodeDefinition> nodes() const;
    KPrivilegeConfigMgr* configMgr() const;

private:
    class Data;
    std::unique_ptr<Data> d;
};

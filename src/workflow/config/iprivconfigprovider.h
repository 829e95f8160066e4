#pragma once

#include <QObject>
#include <QString>

class KWorkflowTemplate;
class KPrivManifests;

// Where the promotion workflow finds its workflow templates and the
// manifests of host functions.
class IPrivConfigProvider : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The template under `id`, or null.
    virtual KWorkflowTemplate* getWorkflowTemplate(const QString& id) = 0;
    // The manifest of the function at the position, for the plug-in (empty:
    // the host), or null when the plug-in's manifest cannot be read.
    virtual KPrivManifests* getManifests(const QString& funcId, const QString& pluginName,
                                         const QString& position) = 0;
};

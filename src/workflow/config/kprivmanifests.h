#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <memory>

// The resolved manifest of one host function and position: a plug-in's own
// manifest (from its "meta.json") with the built-in manifest merged under it.
class KPrivManifests : public QObject
{
    Q_OBJECT

public:
    KPrivManifests(const QString& funcId, const QString& position, QObject* parent);
    ~KPrivManifests() override;

    // Reads the plug-in's manifest file; false when it cannot be read or has
    // no "manifests". A function the file does not describe stays empty.
    bool setup(const QString& metaPath);
    // Merges `builtin` into the manifest; with `keepExisting` the manifest's
    // own values win.
    void merge(const QJsonObject& builtin, bool keepExisting);
    // The workflow template named by "privCheckPoint"; empty when none is.
    QString getWfTemplateId() const;

    QJsonObject manifest() const;
    QString funcId() const;
    QString position() const;

private:
    class Data;
    std::unique_ptr<Data> d;
};

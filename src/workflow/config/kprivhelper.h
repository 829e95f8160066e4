#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class KPrivManifests;

// Inheritance and merging of manifests.
namespace KPrivHelper {

// The manifest under `key` of `manifests` with its "${base}" chain resolved:
// the manifest's own values over its base's, followed at most `depth` levels
// (a cycle ends there). Empty when the key names no manifest.
QJsonObject parseManifestRawData(const QJsonObject& manifests, const QString& key, int depth);

// Merges `source` into `target` in place: missing keys are added, objects
// merged level by level (at most `depth`), values of the same type replaced
// unless `keepExisting`; a value of another type never replaces the target's.
void recursiveAlterConfig(QJsonObject& target, const QJsonObject& source, bool keepExisting, int depth);

// The request filter for the channel code `key`: the manifest's, else the
// "norvaneFilter" entry of the request's `params`; possibly empty.
QVariantMap getNorvaneFilter(const KPrivManifests* manifests, const QVariantMap& params, const QString& key);

} // namespace KPrivHelper

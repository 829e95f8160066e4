#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

class KPrivManifests;

// The operation entries of a manifest's "operationInfo", by channel code.
namespace OperationInfoGetter {

// The entry under `code`, else the first entry (in key order) whose key joins
// several codes with "|" and names `code` among them; empty without either.
QJsonObject getOperationObj(const KPrivManifests* manifests, const QString& code);
// The entry's "norvaneFilter" object; empty when there is none.
QVariantMap norvaneFilter(const KPrivManifests* manifests, const QString& code);

} // namespace OperationInfoGetter

/*
 * Builds the one row that joins a listed item with its fetched content. The item is the base, the
 * first fetched row overrides its response and material id, and further fetched rows are dropped.
 */
#include "opsconfig/norvaneservice/cdnmerge.h"

#include "core/loglibbinding.h"
#include "core/qualifiedname.h"

namespace norvaneservice {

namespace {

const char kMaterialId[] = "material_id";

} // namespace

ResponseResult mergeCdnResult(const QString& responseCode, const OpChannelData& item,
                              const ResponseResult& fetched)
{
    if (fetched.items.isEmpty())
        return fetched;

    ResponseResult merged = fetched;
    bool ok = false;
    // Spaces around the code are tolerated: " 200 " gives 200, while "20x" does not convert and is
    // filed as 0.
    merged.code = responseCode.trimmed().toLongLong(&ok);
    if (!ok) {
        merged.code = 0;
        NORVANE_LOG_ERROR(L"answer code %s not a number, 0 used", responseCode.toStdWString().c_str());
    }

    const OpChannelData& content = fetched.items.first();
    OpChannelData row = item;
    row.cdnUrl.clear();
    const QJsonValue materialId = content.extraData.value(QLatin1String(kMaterialId));
    // A missing id also removes the item's own, so response and id come from the same fetched row.
    // A JSON null counts as present and is copied.
    if (materialId.isUndefined())
        row.extraData.remove(QLatin1String(kMaterialId));
    else
        row.extraData.insert(QLatin1String(kMaterialId), materialId);
    row.response = content.response;
    merged.items = {row};
    return merged;
}

} // namespace norvaneservice

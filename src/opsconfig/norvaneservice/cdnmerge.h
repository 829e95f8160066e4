#pragma once

#include "opsconfig/norvaneservice/responseresult.h"

#include <QString>

namespace norvaneservice {

// The row to store for `item` once its CDN content `fetched` has come: the
// item's channel, expiry, keys, user, language and listen words with the CDN's
// content and material id, filed under the answer code `responseCode` of the
// request that listed the item. An empty `fetched` is handed back unchanged.
ResponseResult mergeCdnResult(const QString& responseCode, const OpChannelData& item,
                              const ResponseResult& fetched);

} // namespace norvaneservice

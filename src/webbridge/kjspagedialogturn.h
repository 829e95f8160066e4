#pragma once

#include "vmolite/web/jscoretypes.h"

#include <memory>
#include <utility>

// A page's turn at an information dialog: one page has one pending or open at a
// time, however often it asks. The turn is taken when a page's request is
// accepted and given back when the last copy of it goes, once the dialog the
// page asked for has ended (or the request came to nothing). GUI thread only.
class KJSPageDialogTurn
{
public:
    using Handle = std::shared_ptr<KJSPageDialogTurn>;

    // The page's turn; null while the page holds one already.
    static Handle take(const JsCallerContext& page);

    ~KJSPageDialogTurn();

    KJSPageDialogTurn(const KJSPageDialogTurn&) = delete;
    KJSPageDialogTurn& operator=(const KJSPageDialogTurn&) = delete;

private:
    using Page = std::pair<std::int32_t, std::int64_t>;

    explicit KJSPageDialogTurn(Page page);

    Page m_page;
};

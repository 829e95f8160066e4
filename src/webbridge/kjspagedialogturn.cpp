#include "webbridge/kjspagedialogturn.h"

#include <set>

namespace {

std::set<std::pair<std::int32_t, std::int64_t>>& pagesWithADialog()
{
    static std::set<std::pair<std::int32_t, std::int64_t>> pages;
    return pages;
}

} // namespace

KJSPageDialogTurn::Handle KJSPageDialogTurn::take(const JsCallerContext& page)
{
    const Page key(page.id, page.value);
    if (!pagesWithADialog().insert(key).second)
        return nullptr;
    return Handle(new KJSPageDialogTurn(key));
}

KJSPageDialogTurn::KJSPageDialogTurn(Page page)
    : m_page(page)
{}

KJSPageDialogTurn::~KJSPageDialogTurn()
{
    pagesWithADialog().erase(m_page);
}

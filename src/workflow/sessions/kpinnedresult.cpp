#include "workflow/sessions/kpinnedresult.h"

#include "ambrel/createwidgetresult.h"

KPinnedResult::KPinnedResult(const QVariant& result)
    : m_result(result)
{
    if (!result.canConvert<qlx::promotion::CreateWidgetResult>())
        return;
    m_widget = result.value<qlx::promotion::CreateWidgetResult>().widget;
    m_guard = m_widget;
}

QVariant KPinnedResult::value() const
{
    if (!m_widget || m_guard)
        return m_result;
    qlx::promotion::CreateWidgetResult value = m_result.value<qlx::promotion::CreateWidgetResult>();
    if (value.widget == m_widget)
        value.widget = nullptr;
    return QVariant::fromValue(value);
}

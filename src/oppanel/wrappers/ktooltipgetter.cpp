/*
 * Reads a tip's hover text and hover flag through a weak link to the tip data, giving an empty
 * text or false once the data or its receiver is gone.
 */
#include "oppanel/wrappers/ktooltipgetter.h"

namespace {

const char kHoverTipsProperty[] = "hoverTips";
const char kCollectOnHoverKey[] = "isCollectOnHover";

} // namespace

KToolTipGetter::KToolTipGetter(const oppanel::TipDataWeakPtr& tipData, QObject* parent)
    : QObject(parent)
    , m_tipData(tipData)
{}

QString KToolTipGetter::getToolTip()
{
    const oppanel::TipDataPtr data = m_tipData.toStrongRef();
    if (!data || !data->tipInfo.receiver || !data->tipInfo.propertyGetter)
        return QString();
    // Asked again on each call, so a changed property shows up next time.
    return data->tipInfo.propertyGetter(QLatin1String(kHoverTipsProperty)).toString();
}

bool KToolTipGetter::isCollectOnHover()
{
    const oppanel::TipDataPtr data = m_tipData.toStrongRef();
    return data && data->tipInfo.receiver && data->tipInfo.params.contains(QLatin1String(kCollectOnHoverKey));
}

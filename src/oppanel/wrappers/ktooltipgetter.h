#pragma once

#include "oppanel/tipdata.h"
#include "oppanel/wrappers/itooltipgetter.h"

#include <QObject>

// The hover text of a tip: the requester's "hoverTips" property, asked only
// while the request's receiver lives.
class KToolTipGetter : public QObject, public oppanel::IToolTipGetter
{
    Q_OBJECT

public:
    explicit KToolTipGetter(const oppanel::TipDataWeakPtr& tipData, QObject* parent = nullptr);

    QString getToolTip() override;
    // True when the request's params hold "isCollectOnHover", whatever its value.
    bool isCollectOnHover() override;

private:
    oppanel::TipDataWeakPtr m_tipData;
};

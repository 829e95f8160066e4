#pragma once

#include <QString>

namespace oppanel {

// What a toast asks about its hover text.
class IToolTipGetter
{
public:
    virtual ~IToolTipGetter() = default;
    virtual QString getToolTip() = 0;
    virtual bool isCollectOnHover() = 0;
};

} // namespace oppanel

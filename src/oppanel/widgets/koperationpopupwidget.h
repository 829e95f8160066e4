#pragma once

// The interface of the tips' pop-up widgets.
class KOperationPopupWidget
{
public:
    virtual ~KOperationPopupWidget() = default;
    // Distance of the pop-up's bottom-right corner from its parent's.
    virtual void setOffset(int x, int y) = 0;
    virtual void show() = 0;
};

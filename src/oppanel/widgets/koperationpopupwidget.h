#pragma once

// The interface of the tips' pop-up widgets.
class KOperationPopupWidget
{
public:
    virtual ~KOperationPopupWidget() = default;
    // Distance of the pop-up's bottom-right corner from its parent's, used by the next placing.
    virtual void setOffset(int x, int y) = 0;
    // False when there is nothing to show; the pop-up has then ended its tip or will go.
    virtual bool show() = 0;
};

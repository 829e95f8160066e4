#pragma once

#include "vmolite/widgets/klitewidgetcontainerwindow.h"

#include <QPointer>

// A pop-up window anchored at a widget: below it when there is room on the
// screen, else above it, left-aligned with it and kept on the screen.
class KLitePopupWidget : public KLiteWidgetContainerWindow
{
    Q_OBJECT

public:
    // Where the pop-up opens from its anchor first.
    enum PopupDirection
    {
        PopupLeft = 1,
        PopupTop = 2,
        PopupRight = 3,
        PopupBottom = 4,
    };

    explicit KLitePopupWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Popup);

    // Left and right open below here, as the suite's title-bar pop-ups do.
    void resetPopupDirection(int direction = PopupBottom);
    int popupDirection() const { return m_direction; }
    void setPopupAnimationEnabled(bool enabled);
    bool popupAnimationEnabled() const { return m_animation; }
    void setPopupAnimationDuration(int ms);
    int popupAnimationDuration() const { return m_animationMs; }
    void setAnchorSpacing(int spacing);
    int anchorSpacing() const { return m_spacing; }

    // Places the pop-up at `anchor` and shows it. `activate` gives it the
    // focus; `alignRight` aligns its right edge with the anchor's;
    // `preferAbove` (or the direction PopupTop) tries above first.
    void popup(QWidget* anchor, bool activate, bool alignRight, bool preferAbove);
    QWidget* anchor() const { return m_anchor; }
    bool poppedAbove() const { return m_above; }

private:
    QPointer<QWidget> m_anchor;
    bool m_animation = false;
    int m_animationMs = 0;
    int m_spacing = 0;
    int m_direction = PopupBottom;
    bool m_above = false;
};

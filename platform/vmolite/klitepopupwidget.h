#pragma once

#include "vmolite/klitewidgetcontainerwindow.h"

#include <QPointer>

// A pop-up window anchored at a widget: below it when there is room on the
// screen, else above it, left-aligned with it and kept on the screen.
class KLitePopupWidget : public KLiteWidgetContainerWindow
{
    Q_OBJECT

public:
    explicit KLitePopupWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Popup);

    void resetPopupDirection();
    void setPopupAnimationEnabled(bool enabled);
    bool popupAnimationEnabled() const { return m_animation; }
    void setPopupAnimationDuration(int ms);
    int popupAnimationDuration() const { return m_animationMs; }
    void setAnchorSpacing(int spacing);
    int anchorSpacing() const { return m_spacing; }

    // Places the pop-up at `anchor` and shows it. `activate` gives it the
    // focus; `alignRight` aligns its right edge with the anchor's;
    // `preferAbove` tries above first.
    void popup(QWidget* anchor, bool activate, bool alignRight, bool preferAbove);
    QWidget* anchor() const { return m_anchor; }
    bool poppedAbove() const { return m_above; }

private:
    QPointer<QWidget> m_anchor;
    bool m_animation = false;
    int m_animationMs = 0;
    int m_spacing = 0;
    bool m_above = false;
};

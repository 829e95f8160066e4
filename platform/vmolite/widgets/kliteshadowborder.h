#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

// A shadow and a thin border around a host widget. It lies over the host's
// whole rectangle (when the host is its parent) or around it (a sibling),
// follows the host's geometry and lets every mouse event through.
class KLiteShadowBorder : public QWidget
{
    Q_OBJECT

public:
    // `borderWidth` is the room of the shadow; `topLevel` is kept for the
    // suite's layered windows and does not change the drawing here.
    KLiteShadowBorder(QWidget* host, QWidget* parent, bool topLevel, int borderWidth, const QString& name);

    QWidget* host() const { return m_host; }
    int borderWidth() const { return m_borderWidth; }

    void setRadius(int radius);
    int radius() const { return m_radius; }
    void setFundamentalStyle(int style);
    int fundamentalStyle() const { return m_style; }
    void setFundamentalShadowColor(const QColor& color);
    QColor fundamentalShadowColor() const { return m_shadowColor; }
    void setNeedShadowGrabToHostCorner(bool grab);
    void setCornerShrinkedHost(bool shrink);
    void setHostShrinkMargins(const QMargins& margins);
    QMargins hostShrinkMargins() const { return m_hostShrinkMargins; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followHost();

    QPointer<QWidget> m_host;
    bool m_topLevel = false;
    int m_borderWidth = 0;
    int m_radius = 0;
    int m_style = 0;
    QColor m_shadowColor = QColor(0, 0, 0, 40);
    bool m_grabToHostCorner = false;
    bool m_cornerShrinkedHost = false;
    QMargins m_hostShrinkMargins;
};

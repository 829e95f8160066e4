#pragma once

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// A drop shadow drawn by a widget around its own content: the widget keeps a
// transparent margin for the shadow and paints it first. The margin on each
// side is blur + spread, less the offset on the near side and more on the far.
class KLiteBoxShadow
{
public:
    KLiteBoxShadow(QWidget* widget, int xOffset, int yOffset, int blurRadius, const QColor& color,
                   int spread);

    QMargins shadowMargins() const;
    // The outer size for a content of `content`.
    QSize caculateSize(const QSize& content) const;
    // The content inside an outer rectangle.
    QRect caculateClientRect(const QRect& outer) const;
    // Gives `widget` a translucent background and the shadow margins as contents margins.
    void initFrame(QWidget* widget) const;
    // Paints the shadow around the client rectangle of `outer`.
    void drawShadow(QPainter* painter, const QRect& outer, double radius = 0) const;

    QColor color() const { return m_color; }

private:
    QPointer<QWidget> m_widget;
    int m_xOffset = 0;
    int m_yOffset = 0;
    int m_blurRadius = 0;
    QColor m_color;
    int m_spread = 0;
};

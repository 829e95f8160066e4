#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// The rounded frame of a one-line bar (toast, text link) in the colours of its
// theme class; what the theme does not set takes the bars' defaults.
struct KThemedFrame
{
    QColor background;
    QColor border;
    int borderWidth = 0;
    // Already scaled to the screen.
    double radius = 0;

    static KThemedFrame fromTheme(const QString& themeClass);

    // Fills `rect` and, when the border is at least a pixel wide, outlines it.
    void paint(QPainter* painter, const QRectF& rect) const;
};

#pragma once

#include <QMargins>
#include <QSize>

// Device-independent lengths of the suite's widgets. The factor is the suite's
// own setting, never the screen's DPI (an offscreen screen reports 100 DPI,
// which would scale everything by 1.04).
class KLiteStyle
{
public:
    static double scaleFactor();

    static double dpiScaled(double length);
    static int dpiScaled(int length);
    static QSize dpiScaledSize(const QSize& size);
    static QSize dpiScaledSize(int width, int height);
    static QMargins dpiScaledMargins(const QMargins& margins);
    static QMargins dpiScaledMargins(int left, int top, int right, int bottom);
};

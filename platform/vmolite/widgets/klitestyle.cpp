/*
 * Multiplies lengths by one scale factor, asked for on each call; sizes and margins go through the
 * int overload part by part, so each part rounds on its own.
 */
#include "vmolite/widgets/klitestyle.h"

#include "testing/widgettesting.h"

#include <cmath>

double KLiteStyle::scaleFactor()
{
    return platform::testing::dpiScaleFactor();
}

double KLiteStyle::dpiScaled(double length)
{
    return length * scaleFactor();
}

int KLiteStyle::dpiScaled(int length)
{
    // Rounds to the nearest, halves away from zero: 3 at a factor of 1.5 is 4.5 and gives 5, where
    // a plain cast gives 4.
    return static_cast<int>(std::lround(length * scaleFactor()));
}

QSize KLiteStyle::dpiScaledSize(const QSize& size)
{
    return QSize(dpiScaled(size.width()), dpiScaled(size.height()));
}

QSize KLiteStyle::dpiScaledSize(int width, int height)
{
    return dpiScaledSize(QSize(width, height));
}

QMargins KLiteStyle::dpiScaledMargins(const QMargins& margins)
{
    return QMargins(dpiScaled(margins.left()), dpiScaled(margins.top()), dpiScaled(margins.right()),
                    dpiScaled(margins.bottom()));
}

QMargins KLiteStyle::dpiScaledMargins(int left, int top, int right, int bottom)
{
    return dpiScaledMargins(QMargins(left, top, right, bottom));
}

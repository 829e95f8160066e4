/*
 * Asks Qt on each call, so a change of primary screen is noticed.
 */
#include "qlx/devicepixelratio.h"

#include <QGuiApplication>
#include <QScreen>

namespace qlx {

double devicePixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

} // namespace qlx

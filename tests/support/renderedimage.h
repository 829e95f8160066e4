#pragma once

#include <QImage>

class QWidget;

namespace testsupport {

// The widget and its children drawn onto a transparent picture, as the screen would show them.
QImage renderedImage(QWidget& widget);

} // namespace testsupport

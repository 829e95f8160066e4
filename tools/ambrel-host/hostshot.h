#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QTextStream;
class QWidget;

// Pictures of what the user sees, for the commands' screenshots.
namespace hostshot {

// `window` with `over` (its pop-ups and dialogs) drawn at their places; the picture grows to hold one
// that reaches past the window's edges. Each is grabbed on its own: an X grab without a compositor
// shows a translucent pop-up's corners black.
QImage view(QWidget* window, const QList<QWidget*>& over = {});
// Writes `image` as a PNG; false, with "cannot write FILE" on `err`, when it cannot.
bool save(const QImage& image, const QString& file, QTextStream& err);

} // namespace hostshot

#pragma once

#include <QColor>
#include <QString>

// The pictures of the demo accounts the host signs in.
namespace demoaccount {

// A plain avatar (a head and shoulders on `color`) written as a PNG to the temporary folder under
// `name`; its path.
QString avatar(const QString& name, const QColor& color);

} // namespace demoaccount

#pragma once

#include <QIcon>
#include <QString>

class QObject;

namespace Ambrel {

// One of the suite's common icons by name (the skin's icon folders); null
// when there is none.
QIcon getCommonIcon(const QString& name, const QObject* object = nullptr);

} // namespace Ambrel

#include "vmolite/widgets/ambrelcommonicon.h"

#include "vmolite/widgets/kdrawhelper.h"

#include <QWidget>

namespace Ambrel {

QIcon getCommonIcon(const QString& name, const QObject* object)
{
    return KDrawHelper::loadIcon(name, qobject_cast<const QWidget*>(object));
}

} // namespace Ambrel

#include "vmolite/kdrawhelper.h"

#include "testing/platformstore.h"

#include <QObject>
#include <QVariant>

using platform::testing::PlatformStore;

namespace KDrawHelper {

// The nearest mark decides, even when it is false, so a child can opt out of an ancestor's clean
// surface.
bool checkCleanSurface(const QObject* object)
{
    for (const QObject* current = object; current; current = current->parent()) {
        const QVariant mark = current->property(kCleanSurfaceProperty);
        if (mark.isValid())
            return mark.toBool();
    }
    return false;
}

bool isDarkSkin()
{
    return PlatformStore::instance().value(PlatformStore::DarkSkin, false).toBool();
}

} // namespace KDrawHelper

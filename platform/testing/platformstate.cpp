#include "testing/platformstate.h"

#include "testing/platformstore.h"

namespace platform {
namespace testing {

void setHomeFolder(const QString& folder)
{
    PlatformStore::instance().set(PlatformStore::HomeFolder, folder);
}

QString homeFolderOverride()
{
    return PlatformStore::instance().value(PlatformStore::HomeFolder).toString();
}

void setLanguage(const QString& language)
{
    PlatformStore::instance().set(PlatformStore::Language, language);
}

void setVldTurnedOn(bool on)
{
    PlatformStore::instance().set(PlatformStore::VldTurnedOn, on);
}

void setPluginFolder(const QString& folder)
{
    PlatformStore::instance().set(PlatformStore::PluginFolder, folder);
}

void setApplicationAvailable(bool available)
{
    PlatformStore::instance().set(PlatformStore::ApplicationAvailable, available);
}

} // namespace testing
} // namespace platform

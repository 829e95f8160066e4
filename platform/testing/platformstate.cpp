#include "testing/platformstate.h"

#include "tuning/knob.h"

namespace platform {
namespace testing {

namespace {

struct PlatformState
{
    tuning::Knob<QString> homeFolder;
    tuning::Knob<QString> language;
    tuning::Knob<bool> vldTurnedOn{false};
    tuning::Knob<QString> pluginFolder;
    tuning::Knob<bool> applicationAvailable{true};
};

// Built on first use, so an override can be set during static initialisation elsewhere without
// depending on its order.
PlatformState& state()
{
    static PlatformState values;
    return values;
}

} // namespace

void setHomeFolder(const QString& folder)
{
    state().homeFolder.set(folder);
}

QString homeFolderOverride()
{
    return state().homeFolder.get();
}

void setLanguage(const QString& language)
{
    state().language.set(language);
}

QString language()
{
    return state().language.get();
}

void setVldTurnedOn(bool on)
{
    state().vldTurnedOn.set(on);
}

bool vldTurnedOn()
{
    return state().vldTurnedOn.get();
}

void setPluginFolder(const QString& folder)
{
    state().pluginFolder.set(folder);
}

QString pluginFolder()
{
    return state().pluginFolder.get();
}

void setApplicationAvailable(bool available)
{
    state().applicationAvailable.set(available);
}

bool applicationAvailable()
{
    return state().applicationAvailable.get();
}

} // namespace testing
} // namespace platform

#pragma once

namespace platform {
namespace testing {

// What KDrawHelper::isDarkSkin answers; false by default.
void setDarkSkin(bool dark);
bool darkSkin();

// Back to the defaults above.
void resetSkinControls();

} // namespace testing
} // namespace platform

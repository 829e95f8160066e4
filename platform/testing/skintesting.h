#pragma once

namespace platform {
namespace testing {

// What KDrawHelper::isDarkSkin answers; false by default.
void setDarkSkin(bool dark);

} // namespace testing
} // namespace platform

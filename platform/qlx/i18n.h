#pragma once

#include <QString>

namespace qlx {
namespace i18n {

// The suite's interface language, such as "zh_CN" or "en_US". `format` 1 asks for
// the underscore form; `withRegion` false drops the region part.
QString language(int format, bool withRegion);

} // namespace i18n
} // namespace qlx

#pragma once

namespace qlx {

// The primary screen's device pixel ratio (1 without a screen).
double devicePixelRatio();

} // namespace qlx

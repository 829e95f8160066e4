#pragma once

class QObject;

// The suite's drawing rules that widgets share.
namespace KDrawHelper {

// The dynamic property that marks a widget (and everything inside it) as
// drawn on a clean surface: a plain background without the skin's textures.
constexpr char kCleanSurfaceProperty[] = "cleanSurface";

// Whether `object` or one of its ancestors carries the clean-surface mark.
bool checkCleanSurface(const QObject* object);

// Whether the suite shows a dark skin (the user's choice in the suite's
// settings, independent of the skin's name).
bool isDarkSkin();

} // namespace KDrawHelper

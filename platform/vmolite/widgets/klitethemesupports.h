#pragma once

// What the suite's themed widgets have in common.
namespace KLiteThemeSupports {

// Sizes of the suite's controls; they pick font size and height defaults.
enum SizeType : int
{
    SizeTypeDefault = 0,
    SizeTypeSmall = 1,
    SizeTypeMedium = 2, // the tips' and title bar's buttons
    SizeTypeLarge = 3,
};

} // namespace KLiteThemeSupports

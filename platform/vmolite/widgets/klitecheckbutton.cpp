/*
 * Makes the button checkable, so a click toggles its checked state.
 */
#include "vmolite/widgets/klitecheckbutton.h"

KLiteCheckButton::KLiteCheckButton(QWidget* parent, KLiteThemeSupports::SizeType sizeType)
    : KLiteButton(parent, sizeType)
{
    setCheckable(true);
}

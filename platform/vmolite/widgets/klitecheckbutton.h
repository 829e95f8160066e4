#pragma once

#include "vmolite/widgets/klitebutton.h"

// A button that stays checked until clicked again.
class KLiteCheckButton : public KLiteButton
{
    Q_OBJECT

public:
    explicit KLiteCheckButton(QWidget* parent = nullptr,
                              KLiteThemeSupports::SizeType sizeType = KLiteThemeSupports::SizeTypeDefault);
};

#pragma once

#include "vmolite/widgets/klitecheckbutton.h"

#include <memory>

namespace oppanel {

// One option of the reasons questionnaire: a check button drawn over the
// normal, hover or checked picture of the panel resources.
class PayRetainButton : public KLiteCheckButton
{
    Q_OBJECT

public:
    explicit PayRetainButton(QWidget* parent = nullptr,
                             KLiteThemeSupports::SizeType sizeType = KLiteThemeSupports::SizeTypeMedium);
    ~PayRetainButton() override;

    bool isHovered() const;
    // False when a picture is missing from the resources.
    bool hasImages() const;

protected:
    bool event(QEvent* event) override;
    void drawBackground(QPainter* painter) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace oppanel

#pragma once

#include "vmolite/widgets/klitebutton.h"

#include <QImage>

// The round avatar inside the user information panel, with a ring and an
// optional frame picture.
class KUserAvatarButton : public KLiteButton
{
    Q_OBJECT

public:
    explicit KUserAvatarButton(QWidget* parent = nullptr);

    bool hasFrame = false;
    QImage frameImage;

protected:
    void drawBackground(QPainter* painter) override;
    void drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode mode) override;
};

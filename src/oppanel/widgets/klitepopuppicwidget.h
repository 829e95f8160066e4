#pragma once

#include "vmolite/widgets/klitepopupwidget.h"

#include <QString>

class KLiteShadowBorder;

// The picture pop-up of an operation window: a fixed-size pop-up that shows
// one local picture file stretched over its whole area, with a rounded shadow
// border. It deletes itself when it closes.
class KLitePopupPicWidget : public KLitePopupWidget
{
    Q_OBJECT

public:
    KLitePopupPicWidget(QWidget* parent, Qt::WindowFlags flags);

    // Set before the pop-up is shown; read again on every paint.
    void setPicture(const QString& file);
    QString picture() const { return m_picture; }
    KLiteShadowBorder* shadowBorder() const { return m_border; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_picture;
    KLiteShadowBorder* m_border = nullptr;
};

#pragma once

#include "vmolite/widgets/klitethemesupports.h"

#include <QAbstractButton>
#include <QIcon>
#include <QString>

#include <memory>

class QStyleOptionButton;

// The suite's push button: a themed background, an icon and a text. Hover
// shows the icon's Active mode, pressing its Selected mode. Subclasses may
// draw their own background and icon.
class KLiteButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit KLiteButton(QWidget* parent = nullptr,
                         KLiteThemeSupports::SizeType sizeType = KLiteThemeSupports::SizeTypeDefault);
    ~KLiteButton() override;

    KLiteThemeSupports::SizeType sizeType() const;

    void applyThemeClass(const QString& themeClass);
    QString themeClass() const;

    void setTextAlignment(Qt::Alignment alignment);
    Qt::Alignment textAlignment() const;
    void setIconTextSpacing(int spacing);
    int iconTextSpacing() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Where the icon and the text go inside the contents rectangle.
    QRect iconRect() const;
    QRect textRect() const;
    QIcon::Mode iconMode() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

    virtual void drawBackground(QPainter* painter);
    virtual void drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode mode);
    virtual void drawText(QPainter* painter, const QRect& rect);

private:
    class Private;
    std::unique_ptr<Private> d;
};

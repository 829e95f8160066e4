#pragma once

#include <QColor>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <memory>

// A box with a triangular arrow on one side around a centre widget (a
// tooltip-like pop-up). The arrow starts `startPos` pixels along its side. The
// margin around the box holds its shadow; the centre widget sits in the box
// inside the widget's contents margins.
class KArrowWidget : public QWidget
{
    Q_OBJECT

public:
    enum ArrowDirection
    {
        ArrowTop = 0, // on the top side, pointing up
        ArrowLeft = 1,
        ArrowRight = 2,
        ArrowBottom = 3,
    };

    explicit KArrowWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KArrowWidget() override;

    void setTriangleInfo(int width, int height);
    int triangleWidth() const;
    int triangleHeight() const;
    void setStartPos(int pos);
    int startPos() const;
    void setArrowDirection(int direction);
    int arrowDirection() const;
    void setMargin(int margin);
    int margin() const;
    void setCenterWidget(QWidget* widget);
    QWidget* centerWidget() const;

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const;
    void setBorderColor(const QColor& color);
    QColor borderColor() const;
    void setShadowEffectColor(const QColor& color);
    QColor shadowEffectColor() const;

    // A window transparent for input stays so once it is on screen.
    void setVisible(bool visible) override;

protected:
    // The arrow's triangle and the box beside it, in widget coordinates.
    virtual void calculateGeometry(QPolygonF& arrow, QRectF& content) const;
    // Whether paintEvent draws the box and arrow too, or only the shadow around
    // them (for a subclass that draws its own box before the base paints).
    void setFrameDrawn(bool drawn);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCenterWidget();

    class Private;
    std::unique_ptr<Private> d;
};

#pragma once

#include <QColor>
#include <QPointer>
#include <QPolygonF>
#include <QRectF>
#include <QWidget>

#include <memory>

// A box with a triangular arrow on one side around a centre widget (a
// tooltip-like pop-up). The arrow starts `startPos` pixels along its side.
class KArrowWidget : public QWidget
{
    Q_OBJECT

public:
    enum ArrowDirection
    {
        ArrowTop = 0, // on the top side, pointing up
        ArrowBottom = 1,
        ArrowLeft = 2,
        ArrowRight = 3,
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

protected:
    // The arrow's triangle and the box beside it, in widget coordinates.
    virtual void calculateGeometry(QPolygonF& arrow, QRectF& content) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCenterWidget();

    class Private;
    std::unique_ptr<Private> d;
};

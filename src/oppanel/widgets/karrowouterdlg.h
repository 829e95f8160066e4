#pragma once

#include "vmolite/widgets/karrowwidget.h"

#include <memory>

class KLiteLabel;
class KMovieLabel;

// The arrow pop-up under a toast's hover label: a picture (or its loading and
// failed states) or a text, in a box whose arrow points up at the label.
class KArrowOuterDlg : public KArrowWidget
{
    Q_OBJECT

public:
    explicit KArrowOuterDlg(QWidget* parent);
    ~KArrowOuterDlg() override;

    void showImage(const QString& path, int imageState);
    void showText(const QString& text);

    KLiteLabel* label() const;
    KMovieLabel* loadingMovie() const;
    bool wordWrap() const;
    bool imageMode() const;
    // The arrow and the content box, as the pop-up draws and lays them out.
    void arrowGeometry(QPolygonF& arrow, QRectF& content) const { calculateGeometry(arrow, content); }

public Q_SLOTS:
    void onSkinChanged(const QString& skin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void calculateGeometry(QPolygonF& arrow, QRectF& content) const override;

private:
    QSize contentSize();
    void reposition();
    void updateWordWrap();

    class Private;
    std::unique_ptr<Private> d;
};

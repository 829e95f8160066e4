#pragma once

#include "vmolite/widgets/klitelabel.h"

#include <memory>

// A label that reports clicks. With automatic eliding the text is cut with
// "..." to the label's width (the full text stays the label's text); with the
// underline mode the text is underlined while the cursor is on it.
class KLiteClickableLabel : public KLiteLabel
{
    Q_OBJECT

public:
    explicit KLiteClickableLabel(QWidget* parent = nullptr);
    ~KLiteClickableLabel() override;

    void setAutoElide(bool elide);
    bool autoElide() const;
    void setUnderlineMode(bool on);
    bool underlineMode() const;

    // What is drawn: the text, elided when eliding is on.
    QString displayedText() const;

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void labelClicked();
    void hovered();
    void leaved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

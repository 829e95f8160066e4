#pragma once

#include <QString>
#include <QWidget>

#include <memory>

// A short message in a rounded box with a state icon, shown centred on a
// widget and hiding (closing) itself after an interval.
class KLiteToastWidget : public QWidget
{
    Q_OBJECT

public:
    // Icon types: the look of the state mark.
    enum IconType
    {
        IconNone = 0,
        IconInfo = 1,
        IconWarning = 2,
        IconError = 3,
        IconQuestion = 4,
        IconSuccess = 5,
    };
    // Message types: the box's colours.
    enum MessageType
    {
        MessageNormal = 0,
        MessageInfo = 1,
        MessageError = 2,
        MessageWarning = 3,
        MessageSuccess = 4,
    };

    explicit KLiteToastWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~KLiteToastWidget() override;

    void setToastType(int iconType, int messageType);
    int iconType() const;
    int messageType() const;
    void setText(const QString& text);
    QString text() const;
    // 0: stays until closed.
    void setAutoHideInterval(int ms);
    int autoHideInterval() const;

    // Shows the toast centred on `anchor` (its own parent when null).
    void showCentered(QWidget* anchor = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

#pragma once

#include "vmolite/widgets/klitebutton.h"

#include <QImage>

#include <memory>

// The title bar's avatar: logged in, the account's picture cut to a circle
// with a thin ring, optionally inside a frame picture; logged out, a login
// icon and "Please Login". It follows the account by itself and turns the
// cursor's stay over it into hovered()/leaved() (only while logged in).
class KUserAvatarWidget : public KLiteButton
{
    Q_OBJECT

public:
    explicit KUserAvatarWidget(QWidget* parent = nullptr);
    ~KUserAvatarWidget() override;

    void init(const QString& functionId);
    // A null image stops the frame being drawn; the fixed height stays.
    void setFrameImage(const QImage& image);
    bool hasFrame() const;

Q_SIGNALS:
    void hovered();
    void leaved();

public Q_SLOTS:
    void onLoginStatusChanged();
    void onUserInfoChanged();
    void onDelayHoverTimeout();

protected:
    bool event(QEvent* e) override;
    void drawBackground(QPainter* painter) override;
    void drawIcon(QPainter* painter, const QRect& rect, QIcon::Mode mode) override;

private:
    void refreshLook();

    class Private;
    std::unique_ptr<Private> d;
};

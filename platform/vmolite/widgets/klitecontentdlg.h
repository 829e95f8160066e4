#pragma once

#include "vmolite/widgets/klitedialog.h"

#include <QIcon>
#include <QSize>
#include <QString>

#include <memory>

class KLiteButton;
class QVBoxLayout;

// The suite's message dialog: a title row (state icon or title icon, title,
// close button), a content text or a custom content widget, and a bottom row
// with an optional custom widget and the dialog buttons 0 (left), 1 (middle)
// and 2 (right). Button 0 accepts, button 2 and the close button reject,
// button 1 ends with 2; subclasses change that in the click slots.
class KLiteContentDlg : public KLiteDialog
{
    Q_OBJECT

public:
    enum DlgButton
    {
        ButtonLeft = 0,
        ButtonMiddle = 1,
        ButtonRight = 2,
    };

    // `iconType` 0: no state mark before the title.
    explicit KLiteContentDlg(int iconType, QWidget* parent = nullptr);
    ~KLiteContentDlg() override;

    int iconType() const;

    void setTitleIcon(const QIcon& icon);
    QIcon titleIcon() const;
    void setMainTitle(const QString& title);
    QString mainTitle() const;
    void setContent(const QString& content);
    QString content() const;

    // Replaces the content text with a widget (the dialog takes it).
    void setCustomContentWidget(QWidget* widget, int stretch = -1, Qt::Alignment alignment = Qt::Alignment());
    QWidget* customContentWidget() const;
    // A widget in the bottom row before the buttons (the dialog takes it).
    void setCustomButtomWidget(QWidget* widget, Qt::Alignment alignment = Qt::Alignment());
    QWidget* customBottomWidget() const;
    void updateCustomBottomWidget();

    // Null for an unknown index.
    KLiteButton* getDlgButton(int index) const;
    void setDlgButtonVisible(int index, bool visible);

    void setCloseButtonVisible(bool visible);
    bool isCloseButtonVisible() const;
    // Dragging the title area (of this size from the top-left) moves the dialog.
    void setTitleHitTest(bool on);
    bool titleHitTest() const;
    void setTitleHitTestSize(const QSize& size);
    QSize titleHitTestSize() const;

    QVBoxLayout* mainLayout() const;

    // How the title and the content read their texts; Qt::AutoText by default.
    void setTextFormat(Qt::TextFormat format);
    Qt::TextFormat textFormat() const;

    // The button Enter presses; -1 (none) by default.
    void setDefaultButton(int index);
    int defaultButton() const;

    // The button (0, 1 or 2) whose click closed the dialog; -1 when none did
    // (the close button, Esc, or still open).
    int gainDoneBtnType() const;

    // Runs the dialog modally. While a test or the sample host drives dialogs
    // (platform::testing::setModalDialogsDriven), a queued press closes it.
    int exec() override;

public Q_SLOTS:
    virtual void onLeftButtonClicked();
    virtual void onMiddleButtonClicked();
    virtual void onRightButtonClicked();
    virtual void onCloseButtonClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

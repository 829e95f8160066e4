#pragma once

#include <QDialog>
#include <QMargins>
#include <QString>

#include <memory>

class KLiteBoxShadow;

// The suite's frameless dialog: a rounded white (dark: grey) box with a drop
// shadow in a transparent margin around it.
class KLiteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KLiteDialog(QWidget* parent = nullptr);
    ~KLiteDialog() override;

    void applyThemeClass(const QString& themeClass);
    QString themeClass() const;

    // The room the shadow takes on each side.
    QMargins shadowContentsMargins() const;
    // The box without the shadow, in the dialog's coordinates.
    QRect clientRect() const;
    // Adapts the dialog's size to its contents.
    virtual void updateFrameSize();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<KLiteBoxShadow> m_shadow;
};

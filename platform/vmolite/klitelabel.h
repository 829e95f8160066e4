#pragma once

#include <QLabel>
#include <QString>

// The suite's label: a theme class (text colour), a pixel font size and an
// underline.
class KLiteLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KLiteLabel(QWidget* parent = nullptr);
    explicit KLiteLabel(const QString& text, QWidget* parent = nullptr);

    void applyThemeClass(const QString& themeClass);
    QString themeClass() const;

    void setFontPixelSize(int pixels);
    void setUnderline(bool underline);
    bool underline() const;
};

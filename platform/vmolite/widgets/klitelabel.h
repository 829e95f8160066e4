#pragma once

#include <QLabel>
#include <QString>

// The suite's label: a theme class (text colour), a pixel font size, an
// underline and elision of a text that does not fit.
class KLiteLabel : public QLabel
{
    Q_OBJECT

public:
    enum ElideMode
    {
        ElideNone = 0,
        ElideSingleLine = 1, // one line, "..." at its end
        ElideMultiLine = 2,  // wrapped lines down to the label's height, "..." on the last
    };

    explicit KLiteLabel(QWidget* parent = nullptr);
    explicit KLiteLabel(const QString& text, QWidget* parent = nullptr);

    void applyThemeClass(const QString& themeClass);
    QString themeClass() const;

    void setFontPixelSize(int pixels);
    void setUnderline(bool underline);
    bool underline() const;

    void setElideMode(ElideMode mode);
    ElideMode elideMode() const { return m_elideMode; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ElideMode m_elideMode = ElideNone;
};

#pragma once

#include <QString>
#include <QWidget>

// The base of the suite's plain widgets: a theme class and a background from
// the theme when it has one for that class.
class KLiteWidgetBase : public QWidget
{
    Q_OBJECT

public:
    explicit KLiteWidgetBase(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    void applyThemeClass(const QString& themeClass);
    QString themeClass() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

#pragma once

#include <QWidget>

// A horizontal line of the user information panel, inset on both sides.
class KUserPanelSeperator : public QWidget
{
    Q_OBJECT

public:
    explicit KUserPanelSeperator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

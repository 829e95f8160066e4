#pragma once

#include <QPointer>
#include <QWidget>

// A top-level window that holds widgets for another window: it belongs to
// its related window (it closes with it and stays above it).
class KLiteWidgetContainerWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KLiteWidgetContainerWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The window this one belongs to for good; null: its parent's window.
    void setImmutableRelatedWindow(QWidget* window);
    QWidget* relatedWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_related;
};

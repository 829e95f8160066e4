#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

// An executor's result on its way to the host, across turns of the event
// loop: a widget it carries is watched from the moment the result is given,
// so that a widget that dies on the way is delivered as null rather than as a
// dangling pointer.
class KPinnedResult
{
public:
    KPinnedResult() = default;
    explicit KPinnedResult(const QVariant& result);

    // The result as given, its widget null when that widget has died since.
    QVariant value() const;

private:
    QVariant m_result;
    QWidget* m_widget = nullptr;
    QPointer<QWidget> m_guard;
};

#pragma once

#include <QString>
#include <QWidget>

// The object names the module gives its widgets (the "qtspyName" property), by which the host finds
// the parts of a window it knows by name only.
namespace widgetnames {

QString spyName(const QObject* object);
// The first widget below `root` of that name; null when there is none.
QWidget* namedChild(QWidget* root, const QString& name);

// The same, of class T.
template <typename T> T* namedChild(QWidget* root, const char* name)
{
    return qobject_cast<T*>(namedChild(root, QLatin1String(name)));
}

} // namespace widgetnames

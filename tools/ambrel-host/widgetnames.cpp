#include "widgetnames.h"

#include <QVariant>

namespace {

const char kSpyName[] = "qtspyName";

} // namespace

namespace widgetnames {

QString spyName(const QObject* object)
{
    return object->property(kSpyName).toString();
}

QWidget* namedChild(QWidget* root, const QString& name)
{
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (spyName(child) == name)
            return child;
    }
    return nullptr;
}

} // namespace widgetnames

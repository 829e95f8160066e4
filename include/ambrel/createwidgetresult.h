#pragma once

#include <QMetaType>
#include <QString>

class QWidget;

namespace qlx {
namespace promotion {

// What a host feature receives for a create-widget request.
struct CreateWidgetResult
{
    QWidget* widget = nullptr; // null on failure; the receiver takes it
    int errorCode = 0;         // 0: no error
    QString message;
};

} // namespace promotion
} // namespace qlx

Q_DECLARE_METATYPE(qlx::promotion::CreateWidgetResult)

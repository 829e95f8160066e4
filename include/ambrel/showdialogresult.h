#pragma once

#include <QMetaType>
#include <QString>

namespace qlx {
namespace promotion {

// What a host feature receives for a show-dialog request.
struct ShowDialogResult
{
    // The panel's result code; 3 when the request failed before a panel answered.
    int result = 3;
    int errorCode = 0; // 0: no error
    QString message;
};

} // namespace promotion
} // namespace qlx

Q_DECLARE_METATYPE(qlx::promotion::ShowDialogResult)

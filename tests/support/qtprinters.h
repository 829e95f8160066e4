#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// How a failing comparison shows Qt's texts: quoted UTF-8, not arrays of 16-bit units or bytes.
// Every test source sees these (the test targets include this header first), so lists and maps of
// texts print as text too.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& text, std::ostream* os);
void PrintTo(const QByteArray& bytes, std::ostream* os);
QT_END_NAMESPACE

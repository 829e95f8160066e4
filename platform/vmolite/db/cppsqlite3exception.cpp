/*
 * Formats the what() text once, up front: code 5 with message busy gives "[5] busy".
 */
#include "vmolite/db/cppsqlite3exception.h"

CppSQLite3Exception::CppSQLite3Exception(int errorCode, const QString& errorMessage)
    : m_errorCode(errorCode)
    , m_errorMessage(errorMessage)
    , m_what(QStringLiteral("[%1] %2").arg(errorCode).arg(errorMessage).toUtf8())
{}

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// What the database wrapper throws when a statement cannot be compiled, bound
// or stepped: SQLite's result code and its message.
class CppSQLite3Exception : public std::exception
{
public:
    CppSQLite3Exception(int errorCode, const QString& errorMessage);

    int errorCode() const noexcept { return m_errorCode; }
    QString errorMessage() const { return m_errorMessage; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_errorCode;
    QString m_errorMessage;
    QByteArray m_what;
};

#pragma once

#include "core/qualifiedname.h"

#include <QString>
#include <QStringView>

#include <string>

// `text` when it holds at most `limit` characters; otherwise its first `limit`
// characters (one fewer where a surrogate pair would be split) followed by `mark`.
QString cutText(const QString& text, int limit, QStringView mark);

// One structured log line: "[Class::function] message key: value, key: value".
// It is written to the host's logger when it goes out of scope, so every log
// site builds one line, adds its pairs and lets it end in the same statement.
// Values and built messages carry what pages and servers send: a value longer
// than LongestValue characters (a message longer than LongestMessage) is cut
// there and marked "… (N characters, cut)", N its whole length.
class LogLine
{
public:
    LogLine(std::wstring level, const wchar_t* tag, const char* function, const char* message);
    LogLine(std::wstring level, const wchar_t* tag, const char* function, const QString& message);
    ~LogLine();

    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    LogLine& addPair(const char* key, const QString& value);

    static constexpr int LongestValue = 2048;
    static constexpr int LongestMessage = 8192;

    QString text() const { return m_text; }

private:
    std::wstring m_level;
    const wchar_t* m_tag;
    bool m_firstPair = true;
    QString m_text;
};

// The module's tags.
#define AMBREL_TAG L"ambrel"
#define FENDRAL_TAG L"fendral"

// AMBREL_LOG(Info, "message").addPair("key", value);
#define AMBREL_LOG(levelName, message)                                                                       \
    LogLine(KxLoggerLite::levelName(), AMBREL_TAG, AMBREL_FUNCTION, message)
#define FENDRAL_LOG(levelName, message)                                                                      \
    LogLine(KxLoggerLite::levelName(), FENDRAL_TAG, AMBREL_FUNCTION, message)

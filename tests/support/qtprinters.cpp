/*
 * Prints Qt strings and byte arrays as quoted, escaped text in test messages; a null value gets
 * words of its own, so it differs from an empty one, shown as "".
 */
#include "support/qtprinters.h"

namespace {

void printQuoted(const QByteArray& utf8, std::ostream* os)
{
    *os << '"';
    for (const char c : utf8) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // below 0x20. Byte 0x1b prints as \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (c == '\n')
            *os << "\\n";
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\t')
            *os << "\\t";
        else if (byte < 0x20 || byte == 0x7f)
            *os << "\\x"
                << "0123456789abcdef"[byte >> 4] << "0123456789abcdef"[byte & 0xf];
        else
            *os << c; // UTF-8 sequences pass as they are
    }
    *os << '"';
}

} // namespace

// GoogleTest finds PrintTo through the argument's namespace, so these must sit where QString does.
QT_BEGIN_NAMESPACE

void PrintTo(const QString& text, std::ostream* os)
{
    if (text.isNull()) {
        *os << "null QString";
        return;
    }
    printQuoted(text.toUtf8(), os);
}

void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    if (bytes.isNull()) {
        *os << "null QByteArray";
        return;
    }
    printQuoted(bytes, os);
}

QT_END_NAMESPACE

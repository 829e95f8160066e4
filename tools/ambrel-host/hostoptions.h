#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

// The sample host's command line, parsed in one place: the global options
// here and every registered command's own options.
class HostOptions
{
public:
    // Parses the command line (the program's name first); on error prints and exits.
    void parse(const QStringList& commandLine);

    QCommandLineParser parser;
    QString command;       // "init" by default
    QStringList arguments; // what follows the command
    QString modulePath;    // libambrel.so
    QString home;
    QString respack;
};

// A whole number of at least `minimum` in `text`.
bool wholeNumber(const QString& text, int minimum, int* value);

// KEY=VALUE texts into `entries` (a map taking QString keys and values); false, with the
// text in `bad`, for one without "=" or without a key.
template <typename Map> bool parseEntries(const QStringList& texts, Map* entries, QString* bad)
{
    for (const QString& text : texts) {
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            *bad = text;
            return false;
        }
        entries->insert(text.left(equals), text.mid(equals + 1));
    }
    return true;
}

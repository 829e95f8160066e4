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
// `option`'s whole number of at least `minimum` into `value` when it was given; false when it is not one.
// Unset, `value` keeps the command's default: commands share options by name, each with its own default.
bool optionalNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int minimum,
                    int* value);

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

// The request options get and service-get share: --filter and --extra (KEY=VALUE, repeatable) and
// --repeat N.
const QCommandLineOption& filterOption();
const QCommandLineOption& extraOption();
const QCommandLineOption& repeatOption();

// --filter and --extra into their maps; false, with `error` naming the text, for one that is not KEY=VALUE.
template <typename Filter, typename Extra>
bool readFilterAndExtra(const QCommandLineParser& parser, Filter* filter, Extra* extra, QString* error)
{
    QString bad;
    if (parseEntries(parser.values(filterOption()), filter, &bad) &&
        parseEntries(parser.values(extraOption()), extra, &bad))
        return true;
    *error = QStringLiteral("expected k=v, got: ") + bad;
    return false;
}

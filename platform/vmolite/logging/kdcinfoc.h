#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

// The host's data-collection client. Each posted event is appended as one JSON
// line to "<home>/log/events.jsonl" and, while a test captures, kept in memory.
// instance() is null when a test switches data collection off. The file is
// written through one open, buffered writer: lines reach it within
// flushIntervalMs(), at the application's quit, at a normal process end, on
// flush() and when a reader asks for eventsFilePath().
class KDcInfoC
{
public:
    // An event's fields in the order given; a key may occur more than once.
    using Fields = QList<QPair<QString, QString>>;

    static KDcInfoC* instance();

    // Values come from pages and servers: one longer than this many characters
    // is kept as its start and "… (N characters, cut)", N its whole length.
    static constexpr int LongestValue = 2048;

    // The meaning of the two numbers, the probability and the flag is the host's;
    // they are recorded as passed. Safe to call from any thread.
    void postGeneralEvent(const QString& eventName, const Fields& fields, uint first, uint second,
                          double probability, bool flag = false);
    // Same, for fields kept in a map (every entry of a multi-map is kept).
    void postGeneralEvent(const QString& eventName, const QMap<QString, QString>& fields, uint first,
                          uint second, double probability, bool flag = false);

    // One line per event: {"event": name, "fields": [[key, value], ...], "first": n, "second": n,
    // "probability": p, "flag": b, "time": milliseconds since the epoch}.
    static QString eventsFilePath();
    // Writes out the events held; safe from any thread.
    static void flush();
    static int flushIntervalMs();

private:
    KDcInfoC() = default;
};

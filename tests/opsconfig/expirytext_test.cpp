// A stored expiry is local time text; reading it must give the instant Qt's
// own local-time reading gives, through the changes of the clocks.

#include "opsconfig/knorvanerecordcodec.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Rules written out, so the test needs no zone database.
const char kBerlin[] = "CET-1CEST,M3.5.0,M10.5.0/3";
const char kNewYork[] = "EST5EDT,M3.2.0,M11.1.0";
// Half an hour of summer time.
const char kLordHowe[] = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
const char kUtc[] = "UTC0";

class ExpiryText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
    }

    void TearDown() override
    {
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

    static void useZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }

    // What the text always read as: Qt's local time of its fields.
    static QDateTime qtReading(const QDateTime& wall)
    {
        return QDateTime(wall.date(), wall.time(), Qt::LocalTime).toUTC();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

struct Case
{
    const char* what;
    const char* zone;
    const char* text;
    const char* utc; // empty: no instant
    // A repeated local time reads as either of its passes, as it always did: which one follows the
    // C library's conversion before it.
    const char* otherPass = "";
};

TEST_F(ExpiryText, ReadsAsTheInstantOfItsLocalTime)
{
    const Case cases[] = {
        {"winter", kBerlin, "2026-01-15 08:30:05", "2026-01-15T07:30:05Z"},
        {"summer", kBerlin, "2026-07-01 12:00:00", "2026-07-01T10:00:00Z"},
        {"last second before the clocks go forward", kBerlin, "2026-03-29 01:59:59", "2026-03-29T00:59:59Z"},
        // A local time that never was keeps its fields, read as UTC.
        {"skipped hour", kBerlin, "2026-03-29 02:30:00", "2026-03-29T02:30:00Z"},
        {"first second after the clocks went forward", kBerlin, "2026-03-29 03:00:00",
         "2026-03-29T01:00:00Z"},
        {"last second before the repeated hour", kBerlin, "2026-10-25 01:59:59", "2026-10-24T23:59:59Z"},
        {"repeated hour", kBerlin, "2026-10-25 02:30:00", "2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"},
        {"after the repeated hour", kBerlin, "2026-10-25 03:00:00", "2026-10-25T02:00:00Z"},
        {"skipped hour", kNewYork, "2026-03-08 02:30:00", "2026-03-08T02:30:00Z"},
        {"repeated hour", kNewYork, "2026-11-01 01:30:00", "2026-11-01T05:30:00Z", "2026-11-01T06:30:00Z"},
        {"after the repeated hour", kNewYork, "2026-11-01 02:00:00", "2026-11-01T07:00:00Z"},
        {"repeated half hour", kLordHowe, "2026-04-05 01:45:00", "2026-04-04T14:45:00Z",
         "2026-04-04T15:15:00Z"},
        {"skipped half hour", kLordHowe, "2026-10-04 02:15:00", "2026-10-04T02:15:00Z"},
        {"no changes of the clocks", kUtc, "2026-03-08 02:30:00", "2026-03-08T02:30:00Z"},
        {"before 1970: standard time", kBerlin, "1969-07-01 12:00:00", "1969-07-01T11:00:00Z"},
        {"last year of 32-bit time", kBerlin, "2037-07-01 12:00:00", "2037-07-01T10:00:00Z"},
        {"past 32-bit time", kBerlin, "2040-07-01 12:00:00", "2040-07-01T10:00:00Z"},
        {"not a date", kBerlin, "2026-02-30 12:00:00", ""},
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        const QDateTime read = KNorvaneRecordCodec::expiryFromText(c.text);
        const std::string got = read.toString(Qt::ISODate).toStdString();
        if (*c.utc == '\0') {
            EXPECT_FALSE(read.isValid())
                << c.what << ": " << c.text << " in " << c.zone << " read as " << got;
            continue;
        }
        EXPECT_EQ(read.timeSpec(), Qt::UTC) << c.what;
        if (*c.otherPass == '\0')
            EXPECT_EQ(got, c.utc) << c.what << ": " << c.text << " in " << c.zone;
        else
            EXPECT_TRUE(got == c.utc || got == c.otherPass)
                << c.what << ": " << c.text << " in " << c.zone << " read as " << got;
    }
}

// Every quarter of an hour (plus some seconds) of a year, and the days around
// the changes at the ends of the years read directly.
TEST_F(ExpiryText, AgreesWithQtsLocalTimeThroughWholeYears)
{
    struct Span
    {
        QDateTime from;
        int days;
    };
    const Span spans[] = {
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 7), Qt::UTC), 365},
        {QDateTime(QDate(1971, 3, 20), QTime(0, 0, 7), Qt::UTC), 20},
        {QDateTime(QDate(1971, 10, 20), QTime(0, 0, 7), Qt::UTC), 20},
        {QDateTime(QDate(2037, 3, 1), QTime(0, 0, 7), Qt::UTC), 20},
        {QDateTime(QDate(2037, 10, 20), QTime(0, 0, 7), Qt::UTC), 20},
        {QDateTime(QDate(2037, 12, 31), QTime(0, 0, 0), Qt::UTC), 2},
    };
    constexpr int kStepSecs = 15 * 60;
    const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (const char* zone : {kBerlin, kNewYork, kLordHowe, kUtc, "Europe/Berlin", "America/New_York"}) {
        useZone(zone);
        int differences = 0;
        for (const Span& span : spans) {
            const QDateTime end = span.from.addDays(span.days);
            for (QDateTime wall = span.from; wall < end && differences < 5; wall = wall.addSecs(kStepSecs)) {
                const QByteArray text = wall.toString(kFormat).toLatin1();
                const QDateTime expected = qtReading(wall);
                const QDateTime read = KNorvaneRecordCodec::expiryFromText(text);
                // Both passes of a repeated local time name it.
                const auto otherPass = [&] {
                    return read.isValid() && expected.isValid() &&
                           read.toLocalTime().toString(kFormat) == wall.toString(kFormat) &&
                           expected.toLocalTime().toString(kFormat) == wall.toString(kFormat);
                };
                if (read.isValid() != expected.isValid() || (read != expected && !otherPass())) {
                    ++differences;
                    ADD_FAILURE() << text.constData() << " in " << zone << ": read "
                                  << read.toString(Qt::ISODate).toStdString() << ", Qt reads "
                                  << expected.toString(Qt::ISODate).toStdString();
                }
            }
        }
    }
}

// What is written with toLocalTime() reads back as the same second; in the
// repeated hour the text names both passes and reads as one of them.
TEST_F(ExpiryText, WrittenExpiryReadsBack)
{
    useZone(kBerlin);
    const QDateTime from(QDate(2026, 10, 24), QTime(22, 0, 3), Qt::UTC);
    const QDateTime repeatedFrom(QDate(2026, 10, 25), QTime(0, 0), Qt::UTC);
    const QDateTime repeatedTo(QDate(2026, 10, 25), QTime(2, 0), Qt::UTC);
    for (QDateTime expiry = from; expiry < from.addSecs(6 * 3600); expiry = expiry.addSecs(10 * 60)) {
        const QByteArray text = expiry.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        const QDateTime read = KNorvaneRecordCodec::expiryFromText(text);
        if (expiry >= repeatedFrom && expiry < repeatedTo)
            EXPECT_TRUE(read == expiry || qAbs(read.secsTo(expiry)) == 3600) << text.constData();
        else
            EXPECT_EQ(read, expiry) << text.constData();
    }
}

} // namespace

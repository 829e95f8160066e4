/*
 * Posts events and compares what arrives in the in-memory capture with what is written to the
 * events file, one JSON object per line. Both must keep the order, repeated keys and all
 * characters, and both must show the same shortened text for overlong values. The capture receives
 * events only while an EventCapture object exists, whereas the file is written either way. Reading
 * through eventsFilePath() or eventsFromFile() brings held lines to disk first.
 */
#include "vmolite/logging/kdcinfoc.h"

#include "support/ambreltest.h"
#include "support/eventcapture.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

class DataCollection : public AmbrelTest
{
};

TEST_F(DataCollection, EventsKeepOrderAndRepeatedKeysInCaptureAndFile)
{
    EventCapture capture;
    ASSERT_NE(KDcInfoC::instance(), nullptr);
    // The key "b" stands on both sides of "a", so a container that sorted or merged keys would be
    // noticed.
    const EventFields fields{{"b", "1"}, {"a", "2"}, {"b", "3"}};
    KDcInfoC::instance()->postGeneralEvent(QStringLiteral("ev_one"), fields, 100, 0, 1);
    KDcInfoC::instance()->postGeneralEvent(QStringLiteral("ev_two"), EventFields{}, 0, 0, 1, true);

    const QList<CapturedEvent> events = capture.events();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).name, QStringLiteral("ev_one"));
    EXPECT_EQ(events.at(0).fields, fields);
    EXPECT_EQ(events.at(0).first, 100u);
    EXPECT_FALSE(events.at(0).flag);
    EXPECT_TRUE(events.at(1).flag);
    EXPECT_EQ(fieldValues(events.at(0), "b"), (QStringList{"1", "3"}));

    // The path must be asked for before the file is read, since asking writes out the held lines.
    QFile file(KDcInfoC::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last newline
    const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
    EXPECT_EQ(first.value("event").toString(), QStringLiteral("ev_one"));
    // The fields are an array of pairs because a JSON object could keep neither the repeated key
    // nor the order reliably.
    EXPECT_EQ(first.value("fields").toArray(),
              (QJsonArray{QJsonArray{"b", "1"}, QJsonArray{"a", "2"}, QJsonArray{"b", "3"}}));
    EXPECT_EQ(first.value("first").toInt(), 100);
    EXPECT_EQ(first.value("second").toInt(), 0);
    EXPECT_EQ(first.value("probability").toDouble(), 1.0);
    EXPECT_EQ(eventsFromFile().size(), 2);
}

struct LineCase
{
    // This becomes part of the test's name, for which GoogleTest accepts no spaces or punctuation.
    const char* name;
    QString text;
};

class EventLineText : public AmbrelTest, public ::testing::WithParamInterface<LineCase>
{
};

// Whatever a field holds, the file's line is one JSON object that reads back the same.
TEST_P(EventLineText, ReadsBackUnchangedFromOneLine)
{
    const QString text = GetParam().text;
    // The same text serves as event name, key and value, so each place has to escape it. The
    // number is the largest a 32-bit unsigned integer holds.
    KDcInfoC::instance()->postGeneralEvent(text, EventFields{{text, text}, {"k", "v"}}, 4294967295u, 7, 0.25,
                                           true);
    QFile file(KDcInfoC::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // A line break inside the text must be written as an escape; a raw one would split the event
    // over two lines.
    ASSERT_EQ(content.count('\n'), 1) << content.constData();
    QJsonParseError error;
    const QJsonObject line = QJsonDocument::fromJson(content, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << content.constData();
    EXPECT_EQ(line.value("event").toString(), text);
    EXPECT_EQ(line.value("fields").toArray(), (QJsonArray{QJsonArray{text, text}, QJsonArray{"k", "v"}}));
    // The number doesn't fit a signed 32-bit int, so it is read through a 64-bit one.
    EXPECT_EQ(line.value("first").toVariant().toLongLong(), 4294967295LL);
    EXPECT_EQ(line.value("second").toInt(), 7);
    // 0.25 is exact in binary, so it can be compared for equality.
    EXPECT_EQ(line.value("probability").toDouble(), 0.25);
    EXPECT_TRUE(line.value("flag").toBool());
    EXPECT_NEAR(line.value("time").toVariant().toLongLong(), QDateTime::currentMSecsSinceEpoch(), 60000);
}

// The last text would, if pasted in without escaping, close its string and start a second object
// with an event name of its own.
INSTANTIATE_TEST_SUITE_P(
    Texts, EventLineText,
    ::testing::Values(LineCase{"Plain", QStringLiteral("norvane_show")}, LineCase{"Empty", QString()},
                      LineCase{"QuotesAndBackslashes", QStringLiteral("a\"b\\c\\\"")},
                      LineCase{"LineBreaksAndControls",
                               QStringLiteral("a\nb\r\tc\b\f") + QChar(0x01) + QChar(0x1f)},
                      LineCase{"NonAscii", QStringLiteral("caf\u00e9 \u4e2d\u6587 \U0001F600 \u2028")},
                      LineCase{"JsonLookalike", QStringLiteral("\"},{\"event\":\"forged")}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(DataCollection, LongValuesAreCutWithTheirLengthInCaptureAndFile)
{
    EventCapture capture;
    // A value of exactly the limit must pass unchanged.
    const QString atLimit(KDcInfoC::LongestValue, QLatin1Char('a'));
    // The pair makes this one unit longer than the limit, with its halves on either side of the
    // cut. Half a pair is not valid text, so the cut has to fall one unit earlier.
    const QString pairAcross = atLimit.chopped(1) + QStringLiteral("\U0001F600");
    const QString huge(1 << 20, QLatin1Char('h'));
    KDcInfoC::instance()->postGeneralEvent(
        QStringLiteral("ev"), EventFields{{"k", atLimit}, {"p", pairAcross}, {"h", huge}}, 0, 0, 1);
    // The note gives the length before the cut, in UTF-16 units: 2047 letters and a pair make
    // 2049, and 1 << 20 makes 1048576.
    const EventFields expected{{"k", atLimit},
                               {"p", atLimit.chopped(1) + QStringLiteral("\u2026 (2049 characters, cut)")},
                               {"h", QString(KDcInfoC::LongestValue, QLatin1Char('h')) +
                                         QStringLiteral("\u2026 (1048576 characters, cut)")}};
    ASSERT_EQ(capture.events().size(), 1);
    EXPECT_EQ(capture.events().first().fields, expected);
    const QList<CapturedEvent> written = eventsFromFile();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.first().fields, expected);
}

TEST_F(DataCollection, MapFieldsKeepEveryEntryOfAMultiMap)
{
    EventCapture capture;
    QMultiMap<QString, QString> fields;
    // QMultiMap hands out the latest value of a key first, so the check below uses a matcher that
    // ignores order but still counts repeats.
    fields.insert("k", "v1");
    fields.insert("k", "v2");
    fields.insert("a", "x");
    KDcInfoC::instance()->postGeneralEvent(QStringLiteral("ev"), fields, 1, 0, 1);
    ASSERT_EQ(capture.events().size(), 1);
    EXPECT_TRUE(hasExactFields(capture.events().first(), {{"a", "x"}, {"k", "v1"}, {"k", "v2"}}));
}

TEST_F(DataCollection, SwitchedOffThereIsNoInstance)
{
    {
        // Collection is off for the lifetime of this object; the block ends it, and the instance
        // is back afterwards.
        NoDataCollection off;
        EXPECT_EQ(KDcInfoC::instance(), nullptr);
    }
    EXPECT_NE(KDcInfoC::instance(), nullptr);
}

TEST_F(DataCollection, FieldMatcherReportsMissingAndExtraFields)
{
    CapturedEvent event;
    event.name = "ev";
    // The repeated pair makes sure that the matcher counts entries and doesn't just ask whether
    // each one occurs.
    event.fields = {{"a", "1"}, {"a", "1"}, {"b", "2"}};
    EXPECT_TRUE(hasExactFields(event, {{"b", "2"}, {"a", "1"}, {"a", "1"}}));
    EXPECT_FALSE(hasExactFields(event, {{"a", "1"}, {"b", "2"}}));             // a repeat too few
    EXPECT_FALSE(hasExactFields(event, {{"a", "1"}, {"a", "1"}, {"b", "3"}})); // wrong value
}

TEST_F(DataCollection, WithoutCaptureOnlyTheFileIsWritten)
{
    KDcInfoC::instance()->postGeneralEvent(QStringLiteral("ev"), EventFields{{"k", "v"}}, 0, 0, 1);
    EXPECT_TRUE(platform::testing::EventCaptureStore::instance().events().isEmpty());
    EXPECT_EQ(eventsFromFile().size(), 1);
}

} // namespace

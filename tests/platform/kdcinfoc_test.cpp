#include "vmolite/kdcinfoc.h"

#include "support/ambreltest.h"
#include "support/eventcapture.h"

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

    QFile file(KDcInfoC::eventsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last newline
    const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
    EXPECT_EQ(first.value("event").toString(), QStringLiteral("ev_one"));
    EXPECT_EQ(first.value("fields").toArray(),
              (QJsonArray{QJsonArray{"b", "1"}, QJsonArray{"a", "2"}, QJsonArray{"b", "3"}}));
    EXPECT_EQ(first.value("first").toInt(), 100);
    EXPECT_EQ(first.value("second").toInt(), 0);
    EXPECT_EQ(first.value("probability").toDouble(), 1.0);
    EXPECT_EQ(eventsFromFile().size(), 2);
}

TEST_F(DataCollection, MapFieldsKeepEveryEntryOfAMultiMap)
{
    EventCapture capture;
    QMultiMap<QString, QString> fields;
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
        NoDataCollection off;
        EXPECT_EQ(KDcInfoC::instance(), nullptr);
    }
    EXPECT_NE(KDcInfoC::instance(), nullptr);
}

TEST_F(DataCollection, FieldMatcherReportsMissingAndExtraFields)
{
    CapturedEvent event;
    event.name = "ev";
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

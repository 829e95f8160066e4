// The log and the events file are written through an open, buffered writer:
// what is held reaches the file on a short timer, on a reader's flush, at once
// for warnings and errors, and at the application's quit.

#include "qlx/dirs.h"
#include "testing/platformstate.h"
#include "vmolite/logging/kdcinfoc.h"
#include "vmolite/logging/kxloggerlite.h"

#include "support/ambreltest.h"
#include "support/eventcapture.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>

using namespace testsupport;

namespace {

// The file as another process would see it now: asking the stand-ins for the
// path would write out what they hold.
QByteArray onDisk(const QString& path)
{
    // A file that is missing or can't be opened reads as empty bytes. The checks for held lines
    // rely on this: "not created yet" and "created but still empty" look the same to them.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString homeFile(const char* name)
{
    // The home folder is looked up on each call, so after setHomeFolder the helpers built on this
    // read from the new folder.
    return qlx::dirs::officeHome() + QLatin1String(name);
}

QByteArray logOnDisk()
{
    return onDisk(homeFile("/log/ambrel.log"));
}

QStringList eventNamesOnDisk()
{
    QStringList names;
    // Each line ends in a newline, so "a\nb\n" splits into "a", "b" and an empty rest, which is
    // skipped. A line that is not JSON still adds an empty name, which makes a comparison fail
    // instead of hiding it.
    for (const QByteArray& line : onDisk(homeFile("/log/events.jsonl")).split('\n')) {
        if (!line.isEmpty())
            names << QJsonDocument::fromJson(line).object().value(QStringLiteral("event")).toString();
    }
    return names;
}

void post(const char* name)
{
    // The result of instance() is used unchecked, so data collection must be on; while it is
    // switched off instance() is null.
    KDcInfoC::instance()->postGeneralEvent(QLatin1String(name), EventFields{{"k", "v"}}, 0, 0, 1);
}

// Generous against a loaded machine, still a few intervals.
int timerDeadlineMs(int intervalMs)
{
    // The factor applies to the writer's own interval, so the deadline follows if that interval
    // changes.
    return 25 * intervalMs;
}

class BufferedWrites : public AmbrelTest
{
};

TEST_F(BufferedWrites, EventsAreHeldThenWrittenTogetherOnTheTimerInOrder)
{
    post("ev_a");
    post("ev_b");
    post("ev_c");
    // Nothing ran the event loop yet: the lines are still held.
    EXPECT_TRUE(eventNamesOnDisk().isEmpty());
    const QStringList expected{"ev_a", "ev_b", "ev_c"};
    // The condition rereads the file from disk on every try. Asking for the events through
    // eventsFilePath() here would flush them and prove nothing about the timer.
    EXPECT_TRUE(waitUntil([&] { return eventNamesOnDisk() == expected; },
                          timerDeadlineMs(KDcInfoC::flushIntervalMs())))
        << eventNamesOnDisk().join(',').toStdString();
}

TEST_F(BufferedWrites, EventsPostedFromAnotherThreadReachTheFileOnTheTimer)
{
    // The worker ends without running an event loop, so a timer that depended on one in that
    // thread could not fire. The lines have to go out while the test's own thread waits.
    std::thread worker([] {
        post("ev_worker_1");
        post("ev_worker_2");
    });
    // Joining first means both events are posted, in order, before the wait begins.
    worker.join();
    const QStringList expected{"ev_worker_1", "ev_worker_2"};
    EXPECT_TRUE(waitUntil([&] { return eventNamesOnDisk() == expected; },
                          timerDeadlineMs(KDcInfoC::flushIntervalMs())))
        << eventNamesOnDisk().join(',').toStdString();
}

TEST_F(BufferedWrites, AReaderFlushesFirstAndSeesEveryEvent)
{
    post("ev_1");
    post("ev_2");
    // No event loop runs between the posts and this read, so the events can be there only because
    // reading flushed them.
    const QList<CapturedEvent> events = eventsFromFile();
    ASSERT_EQ(events.size(), 2);
    EXPECT_EQ(events.at(0).name, QStringLiteral("ev_1"));
    EXPECT_EQ(events.at(1).name, QStringLiteral("ev_2"));
}

TEST_F(BufferedWrites, AskingForThePathsWritesWhatIsHeld)
{
    post("ev_asked");
    KxLoggerLite::writeInfo(L"ambrel", L"asked info line");
    // These two path calls are what trigger the writing, so they must stay ahead of the reads
    // below, which go straight to the disk.
    EXPECT_TRUE(KDcInfoC::eventsFilePath().startsWith(homePath()));
    EXPECT_TRUE(KxLoggerLite::logFilePath().startsWith(homePath()));
    EXPECT_EQ(eventNamesOnDisk(), QStringList{"ev_asked"});
    EXPECT_TRUE(logOnDisk().contains("[info] [ambrel] asked info line"));
}

TEST_F(BufferedWrites, QuitWritesEverythingHeld)
{
    post("ev_before_quit");
    KxLoggerLite::writeInfo(L"ambrel", L"held info line");
    // Neither a flush nor a path call comes before this, so the quit itself has to write both
    // lines.
    runQuitCycle();
    EXPECT_EQ(eventNamesOnDisk(), QStringList{"ev_before_quit"});
    EXPECT_TRUE(logOnDisk().contains("[info] [ambrel] held info line"));
}

TEST_F(BufferedWrites, AFileRemovedWhileOpenIsMadeAgain)
{
    post("ev_first");
    // This flush creates the file and puts the writer to work on it, so the removal below hits a
    // file already in use.
    KDcInfoC::flush();
    ASSERT_TRUE(QFile::remove(homeFile("/log/events.jsonl")));
    post("ev_second");
    KDcInfoC::flush();
    // The first event went with the removed file. Finding just the second shows that a new file
    // was made at the same path.
    EXPECT_EQ(eventNamesOnDisk(), QStringList{"ev_second"});
}

TEST_F(BufferedWrites, AFolderRemovedWithItsOpenFileIsNotMadeAgain)
{
    QTemporaryDir gone;
    // The home is a subfolder of the temporary folder, so it can be removed whole while its parent
    // still exists.
    const QString home = gone.path() + QStringLiteral("/home");
    platform::testing::setHomeFolder(home);
    post("ev_first");
    KDcInfoC::flush();
    // This shows that the first write did create the folder, without which its absence at the end
    // would mean nothing.
    ASSERT_TRUE(QFile::exists(home + QStringLiteral("/log/events.jsonl")));
    ASSERT_TRUE(QDir(home).removeRecursively());
    post("ev_after_removal");
    KDcInfoC::flush();
    EXPECT_FALSE(QFileInfo::exists(home));
    // The fixture's folder is put back before the temporary one is deleted at the end of the
    // scope.
    platform::testing::setHomeFolder(homePath());
}

// Each line goes to the home folder in effect when it was written.
TEST_F(BufferedWrites, LinesFollowAChangeOfHomeFolder)
{
    QTemporaryDir other;
    post("ev_before");
    KxLoggerLite::writeInfo(L"ambrel", L"line before");
    // The switch comes while one event and one log line are still held for the old folder.
    platform::testing::setHomeFolder(other.path());
    post("ev_after");
    KxLoggerLite::writeInfo(L"ambrel", L"line after");
    KDcInfoC::flush();
    KxLoggerLite::flush();
    // homeFile() now resolves to the new folder, so the reads up to the next switch see just the
    // lines written after the change.
    EXPECT_EQ(eventNamesOnDisk(), QStringList{QStringLiteral("ev_after")});
    EXPECT_TRUE(logOnDisk().contains("line after"));
    EXPECT_FALSE(logOnDisk().contains("line before"));

    platform::testing::setHomeFolder(homePath());
    // Nothing is flushed after switching back, so the earlier lines must already have been written
    // to the old folder.
    EXPECT_EQ(eventNamesOnDisk(), QStringList{QStringLiteral("ev_before")});
    EXPECT_TRUE(logOnDisk().contains("line before"));
    EXPECT_FALSE(logOnDisk().contains("line after"));
}

TEST_F(BufferedWrites, InformationLinesWaitForTheTimer)
{
    KxLoggerLite::writeInfo(L"ambrel", L"first info");
    EXPECT_FALSE(logOnDisk().contains("first info"));
    EXPECT_TRUE(waitUntil([] { return logOnDisk().contains("first info"); },
                          timerDeadlineMs(KxLoggerLite::flushIntervalMs())));
}

TEST_F(BufferedWrites, LogLineStartsWithTheLocalTimeToTheMillisecond)
{
    const QDateTime before = QDateTime::currentDateTime();
    KxLoggerLite::writeInfo(L"ambrel", L"stamped");
    const QByteArray text = onDisk(KxLoggerLite::logFilePath());
    const QDateTime after = QDateTime::currentDateTime();
    // The stamp takes 23 characters: 10 for the date, 1 for the T and 12 for the time with
    // milliseconds. At least one more has to follow it.
    ASSERT_GE(text.size(), 24);
    const QString stamp = QString::fromLatin1(text.left(23));
    const QDateTime at = QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    ASSERT_TRUE(at.isValid()) << text.constData();
    // The stamp must fall between the two clock readings, with a millisecond of slack on either
    // side for rounding.
    EXPECT_GE(at, before.addMSecs(-1)) << stamp.toStdString();
    EXPECT_LE(at, after.addMSecs(1)) << stamp.toStdString();
    // Comparing the whole rest of the file also proves that it holds this one line and that no
    // time zone follows the milliseconds.
    EXPECT_EQ(text.mid(23), QByteArray(" [info] [ambrel] stamped\n"));
}

TEST_F(BufferedWrites, LogLineKeepsEveryCharacterOfTheWideText)
{
    // The last character lies outside the 16-bit range: it is one wchar_t where that type has 32
    // bits and a surrogate pair where it has 16.
    KxLoggerLite::writeMsg(L"info", L"ambrel", L"caf\u00e9 \u4e2d\u6587 \U0001F600 end");
    const QByteArray text = onDisk(KxLoggerLite::logFilePath());
    EXPECT_TRUE(
        text.endsWith(QStringLiteral("[info] [ambrel] caf\u00e9 \u4e2d\u6587 \U0001F600 end\n").toUtf8()))
        << text.constData();
    ASSERT_EQ(capturedLog().size(), 1);
    EXPECT_EQ(capturedLog().first().text, QStringLiteral("caf\u00e9 \u4e2d\u6587 \U0001F600 end"));
}

class UrgentLogLine : public AmbrelTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(UrgentLogLine, IsWrittenAtOnceAfterTheLinesHeldBeforeIt)
{
    const std::wstring level = QString::fromLatin1(GetParam()).toStdWString();
    KxLoggerLite::writeInfo(L"ambrel", L"held one");
    KxLoggerLite::writeInfo(L"ambrel", L"held two");
    // Writing the urgent line at once must not let it overtake the two held lines, or the log
    // would be out of order.
    KxLoggerLite::writeMsg(level, L"ambrel", L"urgent");
    // No event loop ran and nobody flushed.
    const QByteArray text = logOnDisk();
    const int one = text.indexOf("[info] [ambrel] held one");
    const int two = text.indexOf("[info] [ambrel] held two");
    const int urgent = text.indexOf(QByteArray("[") + GetParam() + "] [ambrel] urgent");
    // indexOf gives -1 for missing text, so this check and the two strict comparisons after it
    // prove that all three lines are present and in order.
    ASSERT_GE(one, 0) << text.constData();
    EXPECT_GT(two, one);
    EXPECT_GT(urgent, two);
    // Three line breaks mean that no line was written twice, once when held and again with the
    // urgent one.
    EXPECT_EQ(text.count('\n'), 3);
}

INSTANTIATE_TEST_SUITE_P(Levels, UrgentLogLine, ::testing::Values("warning", "error"));

} // namespace

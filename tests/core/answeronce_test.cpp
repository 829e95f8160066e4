#include "core/answeronce.h"

#include "support/ambreltest.h"
#include "support/childrole.h"
#include "support/eventloop.h"
#include "support/logcapture.h"

#include <QCoreApplication>
#include <QObject>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>

using namespace testsupport;

namespace {

// Ways an answer's life can go on; each case plays two of them, in order.
enum class Way
{
    Finish,            // finish() on this turn
    FinishLater,       // finishLater()
    FinishInsideStart, // finish() while the starting call's scope lives
    Cancel,            // cancel()
    ReceiverGone,      // the receiver is destroyed, then finish()
    AppClosing,        // finish() while the application closes down (second process)
};

const char* wayName(Way way)
{
    switch (way) {
    case Way::Finish:
        return "Finish";
    case Way::FinishLater:
        return "FinishLater";
    case Way::FinishInsideStart:
        return "FinishInsideStart";
    case Way::Cancel:
        return "Cancel";
    case Way::ReceiverGone:
        return "ReceiverGone";
    case Way::AppClosing:
        return "AppClosing";
    }
    return "?";
}

constexpr int kChildTimeoutMs = 60000;
constexpr int kAnswerValue = 7;

// One answer with a receiver, counting what it delivers and how often it ends.
struct Play
{
    Play()
        : receiver(std::make_unique<QObject>())
    {
        answer = AnswerOnce<int>(
            "AnswerOnceTest::play",
            [this](int value) {
                ++answers;
                lastValue = value;
                if (printing)
                    std::printf("ANSWERED\n"), std::fflush(stdout);
            },
            receiver.get());
        answer.onEnd([this] {
            ++ends;
            if (printing)
                std::printf("ENDED\n"), std::fflush(stdout);
        });
    }

    // Plays `way`; answers how many answers came inside the call.
    int step(Way way)
    {
        const int before = answers;
        switch (way) {
        case Way::Finish:
        case Way::AppClosing:
            answer.finish(kAnswerValue);
            break;
        case Way::FinishLater:
            answer.finishLater(kAnswerValue);
            break;
        case Way::FinishInsideStart: {
            const AnswerStartScope scope = answer.startScope();
            answer.finish(kAnswerValue);
            break;
        }
        case Way::Cancel:
            answer.cancel();
            break;
        case Way::ReceiverGone:
            receiver.reset();
            answer.finish(kAnswerValue);
            break;
        }
        return answers - before;
    }

    std::unique_ptr<QObject> receiver;
    AnswerOnce<int> answer;
    int answers = 0;
    int lastValue = 0;
    int ends = 0;
    bool printing = false;
};

struct PairCase
{
    Way first;
    Way second;
    int answers; // delivered in all
};

// What a pair delivers: a plain finish answers at once; a delivery on a later
// turn is dropped when its receiver or the application goes before that turn;
// the other ways answer nobody, and the second way never answers.
int expectedAnswers(Way first, Way second)
{
    const bool queuedDropped = second == Way::ReceiverGone || second == Way::AppClosing;
    switch (first) {
    case Way::Finish:
        return 1;
    case Way::FinishLater:
    case Way::FinishInsideStart:
        return queuedDropped ? 0 : 1;
    case Way::Cancel:
    case Way::ReceiverGone:
    case Way::AppClosing:
        return 0;
    }
    return 0;
}

std::vector<PairCase> allPairs()
{
    const Way ways[] = {Way::Finish, Way::FinishLater,  Way::FinishInsideStart,
                        Way::Cancel, Way::ReceiverGone, Way::AppClosing};
    std::vector<PairCase> pairs;
    for (Way first : ways) {
        for (Way second : ways)
            pairs.push_back({first, second, expectedAnswers(first, second)});
    }
    return pairs;
}

std::string pairName(const ::testing::TestParamInfo<PairCase>& info)
{
    return std::string(wayName(info.param.first)) + "Then" + wayName(info.param.second);
}

bool involvesClosing(const PairCase& pair)
{
    return pair.first == Way::AppClosing || pair.second == Way::AppClosing;
}

// Plays the ways that come while the application closes down from the
// destructor of one of its children.
class ClosingStep : public QObject
{
public:
    ClosingStep(Play* play, std::vector<Way> ways)
        : QObject(QCoreApplication::instance())
        , m_play(play)
        , m_ways(std::move(ways))
    {}
    ~ClosingStep() override
    {
        for (Way way : m_ways)
            m_play->step(way);
        delete m_play;
    }

private:
    Play* m_play;
    std::vector<Way> m_ways;
};

int playPairWhileClosing()
{
    const QStringList names = QString::fromLocal8Bit(qgetenv("ANSWERONCE_PAIR")).split(QLatin1Char(','));
    std::vector<Way> ways;
    for (const QString& name : names) {
        for (Way way : {Way::Finish, Way::FinishLater, Way::FinishInsideStart, Way::Cancel, Way::ReceiverGone,
                        Way::AppClosing}) {
            if (name == QLatin1String(wayName(way)))
                ways.push_back(way);
        }
    }
    if (ways.size() != 2)
        return 2;
    auto* play = new Play; // ends with the application, after the closing steps
    play->printing = true;
    // Ways before the closing one play now, the rest while the application goes.
    std::vector<Way> later;
    bool closing = false;
    for (Way way : ways) {
        closing = closing || way == Way::AppClosing;
        if (closing)
            later.push_back(way);
        else
            play->step(way);
    }
    new ClosingStep(play, later);
    return 0;
}

const ChildRole kPairWhileClosing("answeronce-pair-while-closing", &playPairWhileClosing);

class AnswerOncePairs : public AmbrelTest, public ::testing::WithParamInterface<PairCase>
{
};

TEST_P(AnswerOncePairs, AtMostOneAnswerAndExactlyOneEnd)
{
    const PairCase pair = GetParam();
    if (involvesClosing(pair)) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("ANSWERONCE_PAIR"),
                           QStringLiteral("%1,%2").arg(wayName(pair.first), wayName(pair.second)));
        const ChildRun run = runChildRole("answeronce-pair-while-closing", environment, kChildTimeoutMs);
        ASSERT_TRUE(run.finished) << run.output.constData();
        ASSERT_EQ(run.exitCode, 0) << run.output.constData();
        EXPECT_EQ(run.output.count("ANSWERED\n"), pair.answers) << run.output.constData();
        EXPECT_EQ(run.output.count("ENDED\n"), 1) << run.output.constData();
        return;
    }

    Play play;
    const int insideFirst = play.step(pair.first);
    const int insideSecond = play.step(pair.second);
    // Only a plain finish answers inside its own call.
    EXPECT_EQ(insideFirst, pair.first == Way::Finish ? 1 : 0);
    EXPECT_EQ(insideSecond, 0);
    EXPECT_FALSE(play.answer.isOpen());
    drainPostedEvents();
    EXPECT_EQ(play.answers, pair.answers);
    if (pair.answers == 1) {
        EXPECT_EQ(play.lastValue, kAnswerValue);
    }
    EXPECT_EQ(play.ends, 1);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, AnswerOncePairs, ::testing::ValuesIn(allPairs()), pairName);

class AnswerOnceTest : public AmbrelTest
{
};

TEST_F(AnswerOnceTest, ASecondFinishIsRefusedWithAWarningNamingTheAnswer)
{
    int answers = 0;
    const AnswerOnce<int> answer("Widget::finish", [&answers](int) { ++answers; });
    EXPECT_TRUE(answer.finish(1));
    clearCapturedLog();
    EXPECT_FALSE(answer.finish(2));
    EXPECT_FALSE(answer.finishLater(3));
    EXPECT_FALSE(answer.cancel());
    drainPostedEvents();
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(capturedLogTexts().count(QStringLiteral("[Widget::finish] second answer dropped")), 2)
        << capturedLogTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AnswerOnceTest, CopiesAreHandlesToOneAnswer)
{
    int answers = 0;
    const AnswerOnce<QString> answer("Widget::finish", [&answers](const QString&) { ++answers; });
    const AnswerOnce<QString> copy = answer;
    EXPECT_TRUE(copy.finish(QStringLiteral("one")));
    EXPECT_FALSE(answer.isOpen());
    EXPECT_FALSE(answer.finish(QStringLiteral("two")));
    EXPECT_EQ(answers, 1);
}

TEST_F(AnswerOnceTest, AnEmptyAnswerAnswersNobody)
{
    const AnswerOnce<int> empty;
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.isOpen());
    EXPECT_FALSE(empty.finish(1));
    EXPECT_FALSE(empty.cancel());
}

TEST_F(AnswerOnceTest, TheOpenCountFollowsEveryEnd)
{
    const int before = AnswerGate::openCount();
    {
        const AnswerOnce<> finished("A::finish", [] {});
        const AnswerOnce<> cancelled("A::finish", [] {});
        const AnswerOnce<> later("A::finish", [] {});
        const AnswerOnce<> abandoned("A::finish", [] {});
        EXPECT_EQ(AnswerGate::openCount(), before + 4);
        finished.finish();
        cancelled.cancel();
        later.finishLater();
        EXPECT_EQ(AnswerGate::openCount(), before + 1);
    }
    EXPECT_EQ(AnswerGate::openCount(), before) << "an abandoned answer ends with its last handle";
    drainPostedEvents();
    EXPECT_EQ(AnswerGate::openCount(), before);
}

TEST_F(AnswerOnceTest, TheFunctionMayEndTheHandlesOwner)
{
    struct Owner
    {
        AnswerOnce<int> answer;
    };
    auto* owner = new Owner;
    int seen = 0;
    owner->answer = AnswerOnce<int>("Owner::finish", [&owner, &seen](int value) {
        seen = value;
        delete owner;
        owner = nullptr;
    });
    bool ended = false;
    owner->answer.onEnd([&ended] { ended = true; });
    EXPECT_TRUE(owner->answer.finish(5));
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(ended);
}

TEST_F(AnswerOnceTest, DeleteWhenEndedDeletesTheOwnerAfterTheAnswer)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled);
        QPointer<QObject> owner = new QObject;
        bool ownerAliveAtAnswer = false;
        const AnswerOnce<> answer(
            "Owner::finish", [&] { ownerAliveAtAnswer = !owner.isNull(); }, owner);
        answer.deleteWhenEnded(owner);
        if (cancelled)
            answer.cancel();
        else
            answer.finishLater();
        EXPECT_FALSE(owner.isNull()) << "deleted on a later turn, never inside the call";
        drainPostedEvents();
        EXPECT_TRUE(owner.isNull());
        EXPECT_EQ(ownerAliveAtAnswer, !cancelled);
    }
}

TEST_F(AnswerOnceTest, AFinishInsideANestedStartScopeWaitsForTheOutermost)
{
    int answers = 0;
    const AnswerOnce<> answer("A::finish", [&answers] { ++answers; });
    {
        const AnswerStartScope outer = answer.startScope();
        {
            const AnswerStartScope inner = answer.startScope();
        }
        answer.finish();
        EXPECT_EQ(answers, 0);
    }
    EXPECT_EQ(answers, 0) << "the scope's end delivers nothing itself";
    drainPostedEvents();
    EXPECT_EQ(answers, 1);
}

TEST_F(AnswerOnceTest, ArgumentsAreCopiedForALaterTurn)
{
    QString seen;
    const AnswerOnce<const QString&> answer("A::finish", [&seen](const QString& text) { seen = text; });
    {
        const QString text = QStringLiteral("kept");
        answer.finishLater(text);
    }
    drainPostedEvents();
    EXPECT_EQ(seen, QStringLiteral("kept"));
}

} // namespace

// Show and click reports of answered content: one event per report map of the
// cached answer, for the user it was fetched for.

#include "cachetest.h"

#include "support/logcapture.h"

#include "testing/accounttesting.h"

using namespace testsupport;

namespace {

// QVariantMap iterates in key order, so the fields come out sorted by key, with every value turned
// into a string.
EventFields fieldsOf(const QVariantMap& map)
{
    EventFields fields;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        fields.append({it.key(), it.value().toString()});
    return fields;
}

// Works on its own copy, so the caller's list stays usable for other cases. An existing key keeps
// its position and gets the new value; an unknown key goes to the end.
EventFields with(EventFields fields, const QString& key, const QString& value)
{
    for (auto& field : fields) {
        if (field.first == key) {
            field.second = value;
            return fields;
        }
    }
    fields.append({key, value});
    return fields;
}

// Starts each test with two kept answers of two channels each, one under a comma-joined code and
// one under a semicolon-joined code, both fetched for the default user.
class ReportEvents : public CacheTest
{
protected:
    void SetUp() override
    {
        CacheTest::SetUp();
        save(QStringLiteral("EA,EB"), {QStringLiteral("EA"), QStringLiteral("EB")});
        // Several channels under a code that is not split (joined by ';').
        save(QStringLiteral("EC;ED"), {QStringLiteral("EC"), QStringLiteral("ED")});
        // Drops whatever seeding may have posted, so the tests count only events from their own
        // calls.
        m_events.clear();
    }
};

// Runs a table of show and click calls against the two kept answers and compares the posted
// events, in order, with the expected field lists. An empty expected list means that the call must
// post nothing.
TEST_F(ReportEvents, EachReportMapOfTheAnswerIsOneEvent)
{
    const EventFields a = fieldsOf(reportMap(QStringLiteral("EA")));
    const EventFields b = fieldsOf(reportMap(QStringLiteral("EB")));
    const EventFields c = fieldsOf(reportMap(QStringLiteral("EC")));
    const EventFields d = fieldsOf(reportMap(QStringLiteral("ED")));
    // One key is already in the report map and one is new, so a single case covers both replacing
    // and adding.
    const QMap<QString, QString> override{{QStringLiteral("mk_key"), QStringLiteral("caller-mk")},
                                          {QStringLiteral("pos"), QStringLiteral("top")}};
    // `button` is used only when `click` is set. `altKey` names a kept answer to search when
    // `code` has no entry of its own: ED through "EC;ED" gives only d, not c, while EZ finds no
    // map there and gives nothing.
    const struct
    {
        const char* name;
        bool click;
        const char* code;
        const char* altKey;
        const char* button;
        QMap<QString, QString> params;
        QList<EventFields> expected;
    } cases[] = {
        {"several-part code", false, "EA,EB", "", "", {}, {a, b}},
        {"one part of it", false, "EB", "", "", {}, {b}},
        {"unsplit code", false, "EC;ED", "", "", {}, {c, d}},
        {"through the alternative key", false, "ED", "EC;ED", "", {}, {d}},
        {"own entry wins over the alternative key", false, "EA", "EC;ED", "", {}, {a}},
        {"alternative key without that channel", false, "EZ", "EC;ED", "", {}, {}},
        {"caller fields replace and add",
         false,
         "EA",
         "",
         "",
         override,
         {with(with(a, QStringLiteral("mk_key"), QStringLiteral("caller-mk")), QStringLiteral("pos"),
               QStringLiteral("top"))}},
        {"click with a button",
         true,
         "EA,EB",
         "",
         "buy",
         {},
         {with(a, QStringLiteral("button_name"), QStringLiteral("buy")),
          with(b, QStringLiteral("button_name"), QStringLiteral("buy"))}},
        {"click without a button", true, "EB", "", "", {}, {b}},
        {"caller's button_name stays without a button",
         true,
         "EB",
         "",
         "",
         {{QStringLiteral("button_name"), QStringLiteral("own")}},
         {with(b, QStringLiteral("button_name"), QStringLiteral("own"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case compares the full event list, so events of the case before must be gone.
        m_events.clear();
        if (c.click)
            m_client->collectClick(QLatin1String(c.code), QLatin1String(c.button), c.params,
                                   QLatin1String(c.altKey));
        else
            m_client->collectShow(QLatin1String(c.code), c.params, ProbabiltyLevelHigh,
                                  QLatin1String(c.altKey));
        const QList<CapturedEvent> events = m_events.events();
        // Has to stop the test on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(events.size(), c.expected.size());
        for (int i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events.at(i).name,
                      c.click ? QStringLiteral("norvane_click") : QStringLiteral("norvane_show"));
            EXPECT_TRUE(hasExactFields(events.at(i), c.expected.at(i)));
            // A click takes no level from the caller and carries a fixed 1, while a show carries
            // the level it was given.
            EXPECT_EQ(events.at(i).first, c.click ? 1u : uint(ProbabiltyLevelHigh));
            EXPECT_EQ(events.at(i).second, 0u);
            EXPECT_EQ(events.at(i).probability, 1.0);
        }
    }
}

TEST_F(ReportEvents, UnknownCodeIsLoggedAndPostsNothing)
{
    // A null alternative key still appears in the message, as empty brackets: "[EQ] and [] not
    // found".
    for (const QString& altKey : {QString(), QStringLiteral("EX;EY")}) {
        clearCapturedLog();
        m_client->collectShow(QStringLiteral("EQ"), {}, ProbabiltyLevelNormal, altKey);
        m_client->collectClick(QStringLiteral("EQ"), QStringLiteral("ok"), {}, altKey);
        EXPECT_TRUE(m_events.events().isEmpty());
        EXPECT_TRUE(
            logHasLine(QStringLiteral("[KNorvaneConfig::_innectCollect] [EQ] and [%1] not found").arg(altKey),
                       QStringLiteral("error")));
    }
}

TEST_F(ReportEvents, AnswerOfAnotherUserIsNotReported)
{
    // "U1" differs from the saved user "u1" only in case, so the comparison has to be
    // case-sensitive; the empty name must not match either.
    for (const char* user : {"u2", "U1", ""}) {
        SCOPED_TRACE(user);
        platform::testing::setSignedInUser(QLatin1String(user));
        m_client->collectShow(QStringLiteral("EA,EB"), {}, ProbabiltyLevelNormal, QString());
        m_client->collectClick(QStringLiteral("EA"), QStringLiteral("ok"), {}, QString());
        EXPECT_TRUE(m_events.events().isEmpty());
    }
    // Back to the first user, the same answer is reported again, one event each for EA and EB. The
    // refused calls above therefore skipped the answer without discarding it.
    platform::testing::setSignedInUser(QLatin1String(kUser));
    m_client->collectShow(QStringLiteral("EA,EB"), {}, ProbabiltyLevelNormal, QString());
    EXPECT_EQ(m_events.named(QStringLiteral("norvane_show")).size(), 2)
        << "reports do not follow the dirty mark";
}

TEST_F(ReportEvents, NothingIsPostedWithoutDataCollection)
{
    // Stays in scope until the test ends, so it covers the call and the check. With collection on,
    // the same show posts two events, as the previous test finds, so the empty list here comes
    // from the setting.
    NoDataCollection off;
    m_client->collectShow(QStringLiteral("EA,EB"), {}, ProbabiltyLevelNormal, QString());
    EXPECT_TRUE(m_events.events().isEmpty());
}

} // namespace

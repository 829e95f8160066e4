// The module's way into the network plug-in: loading it (and saying why not) and reading "Retry-After".

#include "core/networkplugin.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"
#include "support/logcapture.h"
#include "support/loopbackhttpserver.h"

#include "solvix/inetworkmanager.h"
#include "testing/platformstate.h"

#include <algorithm>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class NetworkPlugin : public AmbrelTest
{
};

TEST_F(NetworkPlugin, LoadedManagerSendsWithTheNamedMethods)
{
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.setResponse(QStringLiteral("/m"), LoopbackResponse::answer(200, "ok"));
    NetworkManagerPtr manager = loadNetworkManager(QStringLiteral("probe"));
    ASSERT_NE(manager, nullptr);

    // The callbacks run while waitUntil turns the event loop, after the for loop is done, so the
    // receiver and the counter are declared outside it.
    QObject receiver;
    int answers = 0;
    for (NetworkMethod method :
         {NetworkMethodGet, NetworkMethodPost, NetworkMethodPut, NetworkMethodDelete}) {
        INetworkRequest* request =
            manager->createRequest(server.url(QStringLiteral("/m")), method, QString());
        ASSERT_NE(request, nullptr) << method;
        manager->sendRequest(request, &receiver, [&](INetworkReply*) { ++answers; });
    }
    // One answer is due for each of the four methods sent above.
    ASSERT_TRUE(waitUntil([&] { return answers == 4; }));
    QList<QByteArray> methods;
    for (const LoopbackRequest& request : server.requests(QStringLiteral("/m")))
        methods << request.method;
    // The requests may reach the server in another order than they were sent, so the names are
    // sorted before comparing.
    std::sort(methods.begin(), methods.end());
    EXPECT_EQ(methods, (QList<QByteArray>{"DELETE", "GET", "POST", "PUT"}));
}

TEST_F(NetworkPlugin, MissingPlugInGivesNoManagerAndSaysSo)
{
    // An existing but empty folder: the lookup has a place to search and finds no plug-in there.
    QTemporaryDir noPlugins;
    platform::testing::setPluginFolder(noPlugins.path());
    EXPECT_EQ(loadNetworkManager(), nullptr);
    EXPECT_TRUE(logContains(QStringLiteral("[loadNetworkManager] network plug-in not found")));
    // The log has to name the library that was looked for, not just say that something is missing.
    EXPECT_TRUE(logContains(QStringLiteral("solvix")));
}

TEST_F(NetworkPlugin, LibraryWithoutTheExportGivesNoManagerAndSaysSo)
{
    // A library of that name that is not the network plug-in.
    QTemporaryDir plugins;
    // The logging library under the plug-in's name is found and can be loaded, so the failure
    // moves on to the next step, the lookup of createNetworkManager, which has a message of its
    // own.
    ASSERT_TRUE(QFile::copy(QStringLiteral(AMBREL_TEST_BIN_DIR "/vmolog.dll"),
                            plugins.filePath(QStringLiteral("libsolvix.so"))));
    platform::testing::setPluginFolder(plugins.path());
    EXPECT_EQ(loadNetworkManager(), nullptr);
    EXPECT_TRUE(logContains(QStringLiteral("network plug-in without createNetworkManager")));
}

struct RetryAfterCase
{
    const char* name;
    // The keys of a QVariantMap are case-sensitive, while HTTP header names are not, so a plain
    // lookup of "Retry-After" would miss the lower-case entry among the cases.
    QVariantMap headers;
    int seconds;
};

// The function works on its argument alone, so this suite does without the module's fixture.
class RetryAfter : public ::testing::TestWithParam<RetryAfterCase>
{
};

TEST_P(RetryAfter, SecondsWithinAnHourOrNone)
{
    EXPECT_EQ(retryAfterSeconds(GetParam().headers), GetParam().seconds);
}

// Values above 3600 are cut to 3600 and not refused. 4294967296 is 2 to the power of 32: squeezed
// into 32 bits it would become 0 and mean an immediate retry, so the case shows that the limit is
// applied to the full number. Spaces around the digits are ignored, as " 7 " gives 7. A negative
// number, a date or a missing header gives kNoRetryAfter.
INSTANTIATE_TEST_SUITE_P(
    Headers, RetryAfter,
    ::testing::Values(RetryAfterCase{"seconds", {{"Retry-After", "2"}}, 2},
                      RetryAfterCase{"zero_is_at_once", {{"Retry-After", "0"}}, 0},
                      RetryAfterCase{"name_in_any_case", {{"retry-after", " 7 "}}, 7},
                      RetryAfterCase{"an_hour_is_kept", {{"Retry-After", "3600"}}, 3600},
                      RetryAfterCase{"a_day_is_cut_to_an_hour", {{"Retry-After", "86400"}}, 3600},
                      RetryAfterCase{"beyond_32_bits_is_cut", {{"Retry-After", "4294967296"}}, 3600},
                      RetryAfterCase{"negative", {{"Retry-After", "-1"}}, kNoRetryAfter},
                      RetryAfterCase{
                          "http_date", {{"Retry-After", "Wed, 21 Oct 2026 07:28:00 GMT"}}, kNoRetryAfter},
                      RetryAfterCase{"missing", {{"Content-Type", "text/plain"}}, kNoRetryAfter}),
    [](const ::testing::TestParamInfo<RetryAfterCase>& info) { return std::string(info.param.name); });

} // namespace

#include "workflow/config/kprivmanifests.h"
#include "workflow/config/operationinfogetter.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

class OperationInfo : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        // Keys sort as written: "K1|K2" comes before "K2 | K3".
        manifests.merge(QJsonDocument::fromJson(R"({"operationInfo": {
            "K1|K2": {"norvaneFilter": {"scene": "k12"}},
            "K2 | K3": {"norvaneFilter": {"scene": "k23"}},
            "K4": {"norvaneFilter": {"scene": "k4", "n": 1}},
            "K5": {"norvaneFilter": "not an object"},
            "K6": {},
            "K6|K7": {"norvaneFilter": {"scene": "k67"}}
        }})")
                            .object(),
                        false);
        // Starts the log afresh, so the tests see only what the lookups write.
        clearCapturedLog();
    }

    KPrivManifests manifests{QStringLiteral("save"), QString(), nullptr};
};

TEST_F(OperationInfo, EntryByCodeDirectOrInCombinedKeys)
{
    struct Case
    {
        const char* code;
        const char* scene; // empty: no entry
    };
    // K2 is listed in two combined keys and takes the earlier, k12. K6 has an entry of its own,
    // but it is empty, so the search goes on to "K6|K7". Spaces around the bar are ignored, which
    // lets K3 match, while the code itself is not trimmed: "K2 " finds nothing. Case and full
    // length count, so "k4" and "K" fail.
    const Case cases[] = {
        {"K4", "k4"}, {"K1", "k12"}, {"K2", "k12"}, {"K3", "k23"}, {"K1|K2", "k12"}, {"k4", ""},
        {"K", ""},    {"K2 ", ""},   {"", ""},      {"K6", "k67"}, {"K7", "k67"},    {"K2 | K3", "k23"},
    };
    for (const Case& c : cases) {
        const QJsonObject entry = OperationInfoGetter::getOperationObj(&manifests, QLatin1String(c.code));
        EXPECT_EQ(
            entry.value(QStringLiteral("norvaneFilter")).toObject().value(QStringLiteral("scene")).toString(),
            QLatin1String(c.scene))
            << c.code;
        // An entry without a filter would give an empty scene as well, so the entry itself is
        // checked too.
        if (!*c.scene) {
            EXPECT_TRUE(entry.isEmpty()) << c.code;
        }
    }
}

// The line names the whole combined key that matched. A direct hit such as K4 must not write it.
TEST_F(OperationInfo, CombinedMatchIsLogged)
{
    OperationInfoGetter::getOperationObj(&manifests, QStringLiteral("K3"));
    EXPECT_TRUE(logHasLine(
        QStringLiteral("[OperationInfoGetter::getOperationObj] code[K3] match in combined config:K2 | K3"),
        QStringLiteral("info"), QStringLiteral("fendral")));
    clearCapturedLog();
    OperationInfoGetter::getOperationObj(&manifests, QStringLiteral("K4"));
    EXPECT_FALSE(logContains(QStringLiteral("combined")));
}

// The logged filter is compact JSON with sorted keys, so n precedes scene. A filter that is no
// object (K5) and a code with no entry (K9) both give an empty map, and callers cannot tell them
// apart.
TEST_F(OperationInfo, FilterOfTheEntry)
{
    const QVariantMap filter = OperationInfoGetter::norvaneFilter(&manifests, QStringLiteral("K4"));
    EXPECT_EQ(filter,
              (QVariantMap{{QStringLiteral("scene"), QStringLiteral("k4")}, {QStringLiteral("n"), 1}}));
    EXPECT_TRUE(logHasLine(QStringLiteral("[OperationInfoGetter::norvaneFilter] get norvane filter success, "
                                          "filter = [{\"n\":1,\"scene\":\"k4\"}]"),
                           QStringLiteral("info"), QStringLiteral("fendral")));
    EXPECT_TRUE(OperationInfoGetter::norvaneFilter(&manifests, QStringLiteral("K5")).isEmpty());
    EXPECT_TRUE(OperationInfoGetter::norvaneFilter(&manifests, QStringLiteral("K9")).isEmpty());
}

// A null manifest is accepted. An "operationInfo" that is a string counts as having no operations,
// even when its text equals the code.
TEST_F(OperationInfo, NoManifestOrNoOperationsGiveEmpty)
{
    EXPECT_TRUE(OperationInfoGetter::getOperationObj(nullptr, QStringLiteral("K4")).isEmpty());
    EXPECT_TRUE(OperationInfoGetter::norvaneFilter(nullptr, QStringLiteral("K4")).isEmpty());
    KPrivManifests other(QStringLiteral("f"), QString(), nullptr);
    other.merge(QJsonDocument::fromJson(R"({"operationInfo": "K4"})").object(), false);
    EXPECT_TRUE(OperationInfoGetter::getOperationObj(&other, QStringLiteral("K4")).isEmpty());
}

} // namespace

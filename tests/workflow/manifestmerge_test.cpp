#include "workflow/config/kprivhelper.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace testsupport;

namespace {

// A literal that does not parse fails the test but does not stop it: the text is printed and an
// empty object is returned. Inputs and expected values both come through here, so without the
// check two broken literals would compare equal as {}.
QJsonObject json(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// QJsonObject keeps its keys sorted, so equal objects give equal text whatever order the literals
// were written in, and a failure prints both sides readably.
std::string compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Left open on purpose: each use appends the function name and the closing bracket.
const QString kHelper = QStringLiteral("[KPrivHelper::");

class ManifestMerge : public AmbrelTest
{
};

TEST_F(ManifestMerge, MergeRulesByKeepExisting)
{
    struct Case
    {
        const char* name;
        const char* target;
        const char* source;
        // Protects only plain values that the target already has. Missing keys are still added and
        // objects present on both sides are still entered.
        bool keepExisting;
        // Counts levels from the top one: 0 changes nothing, 1 changes top-level keys but enters
        // no nested object. The 20 used elsewhere is deeper than any case here.
        int depth;
        const char* expected;
    };
    // In the level-by-level case "o" is an object on both sides, so it is entered: p stays 1 and u
    // is added as 3. Inside it q is entered too, where r stays 1, s goes from 1 to 2 and t is
    // added. Arrays are not entered, so [1, 2, 3] becomes just [9].
    const Case cases[] = {
        {"missing key added", R"({"a": 1})", R"({"b": [1]})", false, 20, R"({"a": 1, "b": [1]})"},
        {"missing key added also when keeping", R"({"a": 1})", R"({"b": 2})", true, 20,
         R"({"a": 1, "b": 2})"},
        {"scalar replaced", R"({"a": 1, "s": "x"})", R"({"a": 2, "s": "y"})", false, 20,
         R"({"a": 2, "s": "y"})"},
        {"scalar kept", R"({"a": 1, "s": "x"})", R"({"a": 2, "s": "y"})", true, 20, R"({"a": 1, "s": "x"})"},
        {"array replaced whole", R"({"l": [1, 2, 3]})", R"({"l": [9]})", false, 20, R"({"l": [9]})"},
        {"objects merged level by level", R"({"o": {"p": 1, "q": {"r": 1, "s": 1}}})",
         R"({"o": {"q": {"s": 2, "t": 2}, "u": 3}})", false, 20,
         R"({"o": {"p": 1, "q": {"r": 1, "s": 2, "t": 2}, "u": 3}})"},
        {"objects merged when keeping", R"({"o": {"p": 1}})", R"({"o": {"p": 2, "q": 2}})", true, 20,
         R"({"o": {"p": 1, "q": 2}})"},
        {"other type never replaces", R"({"a": 1, "o": {"p": 1}})", R"({"a": "one", "o": [1]})", false, 20,
         R"({"a": 1, "o": {"p": 1}})"},
        {"null over null", R"({"n": null})", R"({"n": null})", false, 20, R"({"n": null})"},
        {"depth 0 does nothing", R"({"a": 1})", R"({"a": 2, "b": 2})", false, 0, R"({"a": 1})"},
        {"depth 1 leaves nested objects", R"({"o": {"p": 1}})", R"({"o": {"p": 2}, "b": 2})", false, 1,
         R"({"o": {"p": 1}, "b": 2})"},
    };
    for (const Case& c : cases) {
        // The merge writes into its first argument, so each case needs a target of its own.
        QJsonObject target = json(c.target);
        KPrivHelper::recursiveAlterConfig(target, json(c.source), c.keepExisting, c.depth);
        EXPECT_EQ(compact(target), compact(json(c.expected))) << c.name;
    }
}

// The three keys take three branches: "a" is a number on both sides and is replaced, "b" is
// missing and is added, and "x" meets a string where it holds a number, so it is refused with a
// warning.
TEST_F(ManifestMerge, MergeLogsWhatItDid)
{
    QJsonObject target = json(R"({"a": 1, "x": 1})");
    KPrivHelper::recursiveAlterConfig(target, json(R"({"a": 2, "b": 2, "x": "two"})"), false, 20);
    const QString function = kHelper + QStringLiteral("recursiveAlterConfig] ");
    EXPECT_TRUE(logHasLine(function + QStringLiteral("merge [a] success"), QStringLiteral("info"),
                           QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(function + QStringLiteral("add item to config, key=b"), QStringLiteral("info"),
                           QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(function + QStringLiteral("can not merge config, key[x] with different type"),
                           QStringLiteral("warning"), QStringLiteral("fendral")));
}

// Manifests as one built-in "manifests" object would hold them.
const char kManifests[] = R"({
    "common": {"privCheckPoint": {"wfTemplateId": "standard_operation_flow"},
               "x": 1, "o": {"p": 1, "q": 2}},
    "save": {"${base}": "common", "x": 2, "o": {"q": 3}},
    "save_toolbar": {"${base}": "save", "privCheckPoint": {"wfTemplateId": "tpl_toolbar"}},
    "typeclash": {"${base}": "common", "x": "two"},
    "nobase": {"${base}": "missing_key", "x": 9},
    "emptybase": {"${base}": "", "x": 8},
    "selfbase": {"${base}": "selfbase", "x": 7},
    "cycA": {"${base}": "cycB", "a": "A"},
    "cycB": {"${base}": "cycA", "a": "B", "b": "B"},
    "empty": {}
})";

// The base is resolved first and the manifest's own values are merged over it, without "${base}"
// itself. For "save", x goes from 1 to 2 while o keeps p 1 from "common" and takes q 3. The same
// merge rules apply, so "typeclash" ends with the base's x of 1, not its own "two".
TEST_F(ManifestMerge, InheritanceResolvesBaseChains)
{
    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"common",
         R"({"privCheckPoint": {"wfTemplateId": "standard_operation_flow"}, "x": 1, "o": {"p": 1, "q": 2}})"},
        {"save",
         R"({"privCheckPoint": {"wfTemplateId": "standard_operation_flow"}, "x": 2, "o": {"p": 1, "q": 3}})"},
        {"save_toolbar",
         R"({"privCheckPoint": {"wfTemplateId": "tpl_toolbar"}, "x": 2, "o": {"p": 1, "q": 3}})"},
        {"typeclash",
         R"({"privCheckPoint": {"wfTemplateId": "standard_operation_flow"}, "x": 1, "o": {"p": 1, "q": 2}})"},
        {"nobase", R"({"x": 9})"},
        {"emptybase", R"({"x": 8})"},
        {"selfbase", R"({"x": 7})"},
        {"cycA", R"({"a": "A", "b": "B"})"},
        {"cycB", R"({"a": "B", "b": "B"})"},
        {"empty", "{}"},
        {"absent", "{}"},
    };
    const QJsonObject manifests = json(kManifests);
    for (const Case& c : cases) {
        EXPECT_EQ(compact(KPrivHelper::parseManifestRawData(manifests, QLatin1String(c.key), 20)),
                  compact(json(c.expected)))
            << c.key;
    }
}

// Warnings come out in call order. For "nobase" the inner call for missing_key reports first, then
// the caller that wanted it as a base; "absent" has no such caller and gives one line.
TEST_F(ManifestMerge, InheritanceWarnings)
{
    struct Case
    {
        const char* key;
        QStringList warnings;
    };
    const QString function = kHelper + QStringLiteral("parseManifestRawData] ");
    // With depth 20 the cycle reads cycA at even depths and cycB at odd ones. The last level,
    // depth 1, is therefore cycB, and its base cycA comes back empty at depth 0.
    const Case cases[] = {
        {"save", {}},
        {"typeclash",
         {kHelper +
          QStringLiteral("recursiveAlterConfig] can not merge config, key[x] with different type")}},
        {"nobase",
         {function + QStringLiteral("manifest with key [missing_key] is empty"),
          function + QStringLiteral("base config with key=missing_key is empty")}},
        {"emptybase", {function + QStringLiteral("key [emptybase] has base config but base id is empty")}},
        // The chain ends at its depth: the warning comes once, from the deepest level.
        {"cycA", {function + QStringLiteral("base config with key=cycA is empty")}},
        {"absent", {function + QStringLiteral("manifest with key [absent] is empty")}},
    };
    const QJsonObject manifests = json(kManifests);
    for (const Case& c : cases) {
        // Captured lines pile up across calls, and the whole list is compared below, so each case
        // must start from an empty log.
        clearCapturedLog();
        KPrivHelper::parseManifestRawData(manifests, QLatin1String(c.key), 20);
        QStringList warnings;
        for (const CapturedLogLine& line : capturedLog()) {
            if (line.level == QStringLiteral("warning"))
                warnings << line.text;
        }
        EXPECT_EQ(warnings, c.warnings) << c.key;
    }
}

// One lookup writes both lines: the outer call finds the base of "save", and the nested call for
// "common" finds that the chain ends there.
TEST_F(ManifestMerge, InheritanceInformationLines)
{
    const QJsonObject manifests = json(kManifests);
    KPrivHelper::parseManifestRawData(manifests, QStringLiteral("save"), 20);
    const QString function = kHelper + QStringLiteral("parseManifestRawData] ");
    EXPECT_TRUE(logHasLine(function + QStringLiteral("base config found, base=common"),
                           QStringLiteral("info"), QStringLiteral("fendral")));
    EXPECT_TRUE(logHasLine(function + QStringLiteral("key [common] has no base config"),
                           QStringLiteral("info"), QStringLiteral("fendral")));
}

// Depth counts the manifests read, including the one asked for. The chain c, b, a needs 3; with 2
// the far end is lost but c and b are still merged, and with 0 even an existing key gives an empty
// object.
TEST_F(ManifestMerge, DepthBoundsTheChain)
{
    const QJsonObject manifests = json(R"({"c": {"${base}": "b", "c": 1}, "b": {"${base}": "a", "b": 1},
                                            "a": {"a": 1}})");
    EXPECT_EQ(compact(KPrivHelper::parseManifestRawData(manifests, QStringLiteral("c"), 3)),
              compact(json(R"({"a": 1, "b": 1, "c": 1})")));
    EXPECT_EQ(compact(KPrivHelper::parseManifestRawData(manifests, QStringLiteral("c"), 2)),
              compact(json(R"({"b": 1, "c": 1})")));
    EXPECT_TRUE(KPrivHelper::parseManifestRawData(manifests, QStringLiteral("a"), 0).isEmpty());
}

} // namespace

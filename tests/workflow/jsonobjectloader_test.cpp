#include "workflow/config/kjsonobjectloader.h"

#include "support/ambreltest.h"
#include "support/logcapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace testsupport;

namespace {

class JsonObjectLoader : public AmbrelTest
{
protected:
    // The file is flushed and closed when it goes out of scope, so the returned path can be read
    // at once. Writing the same name again replaces the content.
    QString write(const QString& name, const QByteArray& content)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(JsonObjectLoader, ReadsTheRootObject)
{
    KJsonObjectLoader loader;
    ASSERT_TRUE(loader.setup(write(QStringLiteral("ok.json"), R"({"a": {"b": 1}, "s": "text"})")));
    EXPECT_EQ(loader.value(QStringLiteral("a")).toObject().value(QStringLiteral("b")).toInt(), 1);
    EXPECT_EQ(loader.value(QStringLiteral("s")).toString(), QStringLiteral("text"));
    EXPECT_TRUE(loader.value(QStringLiteral("missing")).isUndefined());
    // Success must be silent, and so must asking for a missing key.
    EXPECT_TRUE(capturedLog().isEmpty());
}

TEST_F(JsonObjectLoader, FailuresAreLoggedAndLeaveItEmpty)
{
    struct Case
    {
        const char* name;
        QString path;
        QString line;
    };
    const QString missing = folder.filePath(QStringLiteral("missing.json"));
    // Opening a folder as a file fails whoever runs the test, root included.
    const QString directory = folder.filePath(QStringLiteral("dir.json"));
    ASSERT_TRUE(QDir().mkpath(directory));
    // In the broken row the text is nine characters long, so pos 9 lies just behind the closing
    // brace. An empty object and an array are valid JSON but are refused all the same.
    const Case cases[] = {
        {"missing", missing, QStringLiteral("[%1] is not exists").arg(missing)},
        {"directory", directory, QStringLiteral("Open file failed! filePath: %1").arg(directory)},
        {"broken", write(QStringLiteral("broken.json"), R"({"a": 1,})"),
         QStringLiteral("Parse broken.json json file failed! error: 11, pos: 9")},
        {"empty", write(QStringLiteral("empty.json"), ""),
         QStringLiteral("Parse empty.json json file failed! error: 5, pos: 0")},
        {"empty object", write(QStringLiteral("object.json"), "{}"),
         QStringLiteral("object.json is not a validate json object file")},
        {"array", write(QStringLiteral("array.json"), R"([{"a": 1}])"),
         QStringLiteral("array.json is not a validate json object file")},
    };
    for (const Case& c : cases) {
        clearCapturedLog();
        KJsonObjectLoader loader;
        // Loads a good file first, so that the check on "a" below shows a failed setup clearing
        // the earlier content.
        ASSERT_TRUE(loader.setup(write(QStringLiteral("good.json"), R"({"a": 1})")));
        EXPECT_FALSE(loader.setup(c.path)) << c.name;
        EXPECT_TRUE(loader.value(QStringLiteral("a")).isUndefined())
            << c.name << ": nothing of the earlier file";
        EXPECT_TRUE(logHasLine(QStringLiteral("[KJsonObjectLoader::setup] ") + c.line,
                               QStringLiteral("warning"), QStringLiteral("fendral")))
            << c.name;
    }
}

} // namespace

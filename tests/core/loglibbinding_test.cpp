#include "core/loglibbinding.h"

#include "support/ambreltest.h"
#include "support/eventloop.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace testsupport;

namespace {

// Probes over a fixed picture of the machine.
struct Machine
{
    QString exe;
    // Maps a library name to its full path. A name that is not in the map yields an empty string,
    // which stands for a library that is not loaded.
    QHash<QString, QString> loaded;
    QString installRoot;
    // Paths are matched as exact strings, separators included, so an entry has to be spelled the
    // way the search builds it, as in C:\orvia\bin/vmo.dll.
    QSet<QString> files;

    // The lambdas keep a pointer to this Machine and read it when called, so it must outlive the
    // returned probes.
    LogLibBinding::Probes probes() const
    {
        LogLibBinding::Probes p;
        p.executablePath = [this] { return exe; };
        p.loadedModulePath = [this](const QString& name) { return loaded.value(name); };
        p.installRoot = [this] { return installRoot; };
        p.fileAttributesReadable = [this](const QString& path) { return files.contains(path); };
        return p;
    }
};

struct SearchCase
{
    const char* name;
    Machine machine;
    // An empty string means that no folder is found.
    const char* expected;
};

class ProductFolderSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(ProductFolderSearch, FirstFolderHoldingTheMarkerWins)
{
    EXPECT_EQ(LogLibBinding::findProductFolder(GetParam().machine.probes()),
              QString::fromUtf8(GetParam().expected));
}

// The order of the search shows where several folders qualify. In ExecutableFolder both
// /opt/orvia/bin and /lib/vmo hold vmo.dll, and the executable's folder wins. In the case with
// three loaded libraries /a has no marker, so the search goes on; /b and /c both have one, and /b
// is taken because tovrel.dll is asked for before qlx.dll. The install root counts only through
// its orvia6 folder, so a marker directly in /opt/orvia gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProductFolderSearch,
    ::testing::Values(
        SearchCase{"ExecutableFolder",
                   {"/opt/orvia/bin/host",
                    {{"vmolite.dll", "/lib/vmo/vmolite.dll"}},
                    "",
                    {"/opt/orvia/bin/vmo.dll", "/lib/vmo/vmo.dll"}},
                   "/opt/orvia/bin"},
        SearchCase{"BackslashExecutablePath",
                   {"C:\\orvia\\bin\\host.exe", {}, "", {"C:\\orvia\\bin/vmo.dll"}},
                   "C:\\orvia\\bin"},
        SearchCase{"LoadedVmoliteFolder",
                   {"/usr/bin/host", {{"vmolite.dll", "/p/a/vmolite.dll"}}, "", {"/p/a/vmo.dll"}},
                   "/p/a"},
        SearchCase{
            "LoadedOrderVmoliteBeforeTovrelBeforeQlx",
            {"/usr/bin/host",
             {{"vmolite.dll", "/a/vmolite.dll"}, {"tovrel.dll", "/b/tovrel.dll"}, {"qlx.dll", "/c/qlx.dll"}},
             "",
             {"/b/vmo.dll", "/c/vmo.dll"}},
            "/b"},
        SearchCase{"LoadedQlxOnly", {"/usr/bin/host", {{"qlx.dll", "/c/qlx.dll"}}, "", {"/c/vmo.dll"}}, "/c"},
        SearchCase{"InstallRootWithSubFolder",
                   {"/usr/bin/host", {}, "/opt/orvia", {"/opt/orvia/orvia6/vmo.dll"}},
                   "/opt/orvia/orvia6"},
        SearchCase{
            "InstallRootWithoutMarker", {"/usr/bin/host", {}, "/opt/orvia", {"/opt/orvia/vmo.dll"}}, ""},
        SearchCase{"NoFolderAtAll", {"/usr/bin/host", {}, "", {}}, ""},
        SearchCase{"NoExecutablePath", {"", {}, "", {"/vmo.dll"}}, ""}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// A product folder in a temporary directory, with the built logging library.
class LogLibBindingLoad : public AmbrelTest
{
protected:
    void SetUp() override
    {
        AmbrelTest::SetUp();
        ASSERT_TRUE(m_product.isValid());
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(AMBREL_TEST_BIN_DIR "/vmolog.dll"), productFile("vmolog.dll")));
        m_logFile = QDir(homePath()).filePath(QStringLiteral("vmolog-test.log"));
        // Set before a test makes its binding, so the library already has the file name when it is
        // loaded.
        qputenv("VMOLOG_FILE", QFile::encodeName(m_logFile));
    }

    void TearDown() override
    {
        // The environment belongs to the whole process, so the name would otherwise carry over
        // into later tests.
        qunsetenv("VMOLOG_FILE");
        AmbrelTest::TearDown();
    }

    QString productFile(const char* name) const
    {
        return QDir(m_product.path()).filePath(QLatin1String(name));
    }

    // A file that is missing or cannot be opened reads as empty, so the tests that expect no
    // output pass whether or not the file was created.
    QByteArray logText() const
    {
        QFile file(m_logFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_product;
    QString m_logFile;
};

TEST_F(LogLibBindingLoad, WritesFormattedLinesWithWideArguments)
{
    LogLibBinding binding(m_product.path());
    ASSERT_TRUE(binding.isLoaded());
    EXPECT_TRUE(binding.canWrite(3));
    // In these formats %s takes a wide string and %S a narrow one, as in the wide printf functions
    // of Windows. The shifted value is 1099511627776, which does not fit in 32 bits, so it comes
    // out right only if %lld takes a full 64-bit argument.
    binding.write(3, "", 0, "norvaneservice::KNorvaneServiceImp::init", L"ambrel",
                  L"code: %s, count: %d, big: %lld, narrow: %S", L"\u4e2d-code", 42, 1LL << 40, "n8");
    const QString text = QString::fromUtf8(logText());
    EXPECT_TRUE(text.contains(QStringLiteral("[3] [ambrel] :0 norvaneservice::KNorvaneServiceImp::init "
                                             "code: \u4e2d-code, count: 42, big: 1099511627776, narrow: n8")))
        << text.toStdString();
}

// The host may run under the C locale, whose character set has no byte above 0x7F.
class CLocale
{
public:
    CLocale()
        : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        std::setlocale(LC_ALL, "C");
    }
    ~CLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

TEST_F(LogLibBindingLoad, NarrowUtf8ArgumentIsWrittenUnderTheCLocale)
{
    LogLibBinding binding(m_product.path());
    ASSERT_TRUE(binding.isLoaded());
    // Made after the binding, so the library is loaded under the previous locale and only the
    // writing happens under C. It also ends first and puts the locale back before the binding
    // goes.
    const CLocale cLocale;
    binding.write(3, "", 0, "K::f", L"ambrel", L"narrow: %S, wide: %s", "caf\xc3\xa9 \xe4\xb8\xad",
                  L"w\u00e9");
    const QString text = QString::fromUtf8(logText());
    EXPECT_TRUE(text.contains(QStringLiteral("K::f narrow: caf\u00e9 \u4e2d, wide: w\u00e9\n")))
        << text.toStdString();
    // Passing null only asks for the current locale. The answer shows that write did not leave
    // another one behind to get its characters converted.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), std::string("C")) << "the process's locale stays";
}

TEST_F(LogLibBindingLoad, NarrowArgumentWithoutCharactersStillLeavesALine)
{
    LogLibBinding binding(m_product.path());
    ASSERT_TRUE(binding.isLoaded());
    // The bytes FF and FE occur nowhere in valid UTF-8, so there is no text to fill in. The line
    // then carries a marker and the unfilled format, with %S shown as %s, and the next write works
    // as usual.
    binding.write(3, "", 0, "K::f", L"ambrel", L"bad: %S", "\xff\xfe");
    binding.write(3, "", 0, "K::f", L"ambrel", L"after: %d", 5);
    const QString text = QString::fromUtf8(logText());
    EXPECT_TRUE(text.contains(QStringLiteral("K::f <unreadable narrow text> bad: %s\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("K::f after: 5\n"))) << text.toStdString();
}

// The library keeps its file open between lines; each line still lands in the file its path names now.
TEST_F(LogLibBindingLoad, LinesFollowTheLogFilesPathAndARemovedFileIsMadeAgain)
{
    LogLibBinding binding(m_product.path());
    ASSERT_TRUE(binding.isLoaded());
    binding.write(3, "", 0, "f", L"ambrel", L"first %d", 1);
    const QString first = m_logFile;
    m_logFile = QDir(homePath()).filePath(QStringLiteral("other/vmolog-test.log"));
    qputenv("VMOLOG_FILE", QFile::encodeName(m_logFile));
    binding.write(3, "", 0, "f", L"ambrel", L"second %d", 2);
    EXPECT_TRUE(logText().endsWith("f second 2\n")) << logText().toStdString();
    EXPECT_FALSE(logText().contains("first"));

    m_logFile = first;
    qputenv("VMOLOG_FILE", QFile::encodeName(m_logFile));
    binding.write(3, "", 0, "f", L"ambrel", L"third %d", 3);
    const QList<QByteArray> lines = logText().split('\n');
    ASSERT_EQ(lines.size(), 3) << logText().toStdString();
    EXPECT_TRUE(lines[0].endsWith("f first 1"));
    EXPECT_TRUE(lines[1].endsWith("f third 3"));

    ASSERT_TRUE(QFile::remove(m_logFile));
    // The library looks for a removed file once a second: lines until then are lost, as with any
    // file removed while it is written.
    EXPECT_TRUE(waitUntil(
        [&] {
            binding.write(3, "", 0, "f", L"ambrel", L"after removal");
            return logText().endsWith("f after removal\n");
        },
        10000));
}

TEST_F(LogLibBindingLoad, LevelTheLibraryDoesNotWriteIsDropped)
{
    // Has to be in place before the binding loads the library. With 1 set, level 3 is dropped
    // while level 1 still gets through.
    qputenv("VMOLOG_LEVEL", "1");
    LogLibBinding binding(m_product.path());
    ASSERT_TRUE(binding.isLoaded());
    EXPECT_FALSE(binding.canWrite(3));
    binding.write(3, "", 0, "f", L"ambrel", L"dropped");
    binding.write(1, "", 0, "f", L"ambrel", L"kept");
    qunsetenv("VMOLOG_LEVEL");
    const QByteArray text = logText();
    EXPECT_FALSE(text.contains("dropped"));
    EXPECT_TRUE(text.contains("kept"));
}

TEST_F(LogLibBindingLoad, FolderWithoutLibraryLoadsNothingAndWritesNothing)
{
    QTemporaryDir empty;
    LogLibBinding binding(empty.path());
    EXPECT_FALSE(binding.isLoaded());
    EXPECT_FALSE(binding.canWrite(1));
    // Writing without a library must be harmless, as callers need not ask isLoaded or canWrite
    // first.
    binding.write(1, "", 0, "f", L"ambrel", L"%s", L"nothing");
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(LogLibBindingLoad, NoProductFolderIsANoOp)
{
    // The braces matter: with round brackets this line would declare a function.
    LogLibBinding binding{QString()};
    EXPECT_FALSE(binding.isLoaded());
    binding.write(3, "", 0, "f", L"ambrel", L"%d", 1);
    EXPECT_TRUE(logText().isEmpty());
}

TEST_F(LogLibBindingLoad, SearchFindsTheLibraryThroughALoadedLibrarysFolder)
{
    // The search asks only whether the marker exists, so an empty file will do.
    QFile marker(productFile("vmo.dll"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The host's folder does not exist, which pushes the search on to the loaded library. Only the
    // folder part of the vmolite.dll path is used; no such file is created.
    Machine machine{QStringLiteral("/nonexistent/bin/host"),
                    {{QStringLiteral("vmolite.dll"), productFile("vmolite.dll")}},
                    QString(),
                    {}};
    auto probes = machine.probes();
    // Replaces the empty file set of the Machine with a look at the real disk, where the marker
    // was just made.
    probes.fileAttributesReadable = [](const QString& path) { return QFile::exists(path); };
    const QString folder = LogLibBinding::findProductFolder(probes);
    EXPECT_EQ(folder, m_product.path());
    LogLibBinding binding(folder);
    EXPECT_TRUE(binding.isLoaded());
}

} // namespace

/*
 * Checks that plug-in settings survive the trip through plugins.ini in the test's home folder.
 * Most tests write with one KPluginsSettings object, let it go out of scope and read with a new
 * one, so the values must come from the file and not from the writer's memory. Groups nest and
 * prefix the keys, and an object that was already open needs sync() to see what another wrote.
 */
#include "qlx/kpluginssettings.h"

#include "support/ambreltest.h"

#include <QDir>
#include <QFile>

using namespace testsupport;

namespace {

class PluginsSettings : public AmbrelTest
{
};

TEST_F(PluginsSettings, LivesInTheHomeFolder)
{
    EXPECT_EQ(qlx::KPluginsSettings::filePath(), homePath() + QStringLiteral("/settings/plugins.ini"));
    {
        // The inner scope ends the writer before the file is looked for, because changes may stay
        // in memory until then.
        qlx::KPluginsSettings settings;
        settings.setValue(QStringLiteral("k"), 1);
    }
    EXPECT_TRUE(QFile::exists(homePath() + QStringLiteral("/settings/plugins.ini")));
}

TEST_F(PluginsSettings, ValuesKeepTheirTypesInNestedGroups)
{
    // The comma belongs to the group's name. It must not split the name into two groups or a list,
    // as the result of group() below shows.
    const QString code = QStringLiteral("ch_a,ch_b");
    {
        qlx::KPluginsSettings settings;
        settings.beginGroup(QStringLiteral("norvane"));
        settings.beginGroup(code);
        EXPECT_EQ(settings.group(), QStringLiteral("norvane/ch_a,ch_b"));
        // Holds control bytes and equals signs, which are the characters that part keys from
        // values in an INI file.
        settings.setValue(QStringLiteral("data"), QByteArray("\x01\x02=="));
        settings.setValue(QStringLiteral("dirty"), true);
        // 1 shifted by 40 is 1099511627776, too large for 32 bits, so a value cut to an int would
        // be noticed.
        settings.setValue(QStringLiteral("tantVersion"), qint64(1) << 40);
        settings.setValue(QStringLiteral("sensitive"),
                          QStringList{QStringLiteral("sku"), QStringLiteral("vip")});
        settings.setValue(QStringLiteral("user"), QStringLiteral("U1"));
        // Leaves only the inner group, so the next beginGroup() opens norvane/other and its dirty
        // does not overwrite the one set above.
        settings.endGroup();
        settings.beginGroup(QStringLiteral("other"));
        settings.setValue(QStringLiteral("dirty"), false);
    }
    qlx::KPluginsSettings settings;
    settings.beginGroup(QStringLiteral("norvane"));
    EXPECT_EQ(settings.childGroups(), (QStringList{code, QStringLiteral("other")}));
    settings.beginGroup(code);
    EXPECT_EQ(settings.value(QStringLiteral("data")).toByteArray(), QByteArray("\x01\x02=="));
    EXPECT_TRUE(settings.value(QStringLiteral("dirty")).toBool());
    EXPECT_EQ(settings.value(QStringLiteral("tantVersion")).toLongLong(), qint64(1) << 40);
    EXPECT_EQ(settings.value(QStringLiteral("sensitive")).toStringList(),
              (QStringList{QStringLiteral("sku"), QStringLiteral("vip")}));
    EXPECT_EQ(settings.value(QStringLiteral("user")).toString(), QStringLiteral("U1"));
    EXPECT_FALSE(settings.contains(QStringLiteral("missing")));
    EXPECT_EQ(settings.value(QStringLiteral("missing"), 7).toInt(), 7);
    // The five are data, dirty, tantVersion, sensitive and user. Asking for the missing key with a
    // default has not created it.
    EXPECT_EQ(settings.childKeys().size(), 5);
}

TEST_F(PluginsSettings, RemoveTakesAKeyOrAWholeGroup)
{
    {
        qlx::KPluginsSettings settings;
        settings.setValue(QStringLiteral("a/x"), 1);
        settings.setValue(QStringLiteral("a/y"), 2);
        settings.setValue(QStringLiteral("b/x"), 3);
        settings.beginGroup(QStringLiteral("a"));
        // The name is relative to the open group, so this removes a/x and leaves b/x alone.
        settings.remove(QStringLiteral("x"));
    }
    {
        qlx::KPluginsSettings settings;
        EXPECT_EQ(settings.allKeys(), (QStringList{QStringLiteral("a/y"), QStringLiteral("b/x")}));
        // At the top level a is a group and not a key, so everything below it goes, here the
        // remaining a/y.
        settings.remove(QStringLiteral("a"));
    }
    qlx::KPluginsSettings settings;
    EXPECT_EQ(settings.allKeys(), QStringList{QStringLiteral("b/x")});
}

TEST_F(PluginsSettings, FreshObjectSeesWhatAnotherWrote)
{
    qlx::KPluginsSettings early;
    EXPECT_FALSE(early.contains(QStringLiteral("g/k")));
    {
        qlx::KPluginsSettings writer;
        writer.setValue(QStringLiteral("g/k"), QStringLiteral("v1"));
    }
    qlx::KPluginsSettings fresh;
    EXPECT_EQ(fresh.value(QStringLiteral("g/k")).toString(), QStringLiteral("v1"));
    early.sync(); // an older object catches up when it syncs
    EXPECT_EQ(early.value(QStringLiteral("g/k")).toString(), QStringLiteral("v1"));
}

TEST_F(PluginsSettings, GarbageFileReadsAsDefaults)
{
    // The file is written directly here, without the settings class, so its folder has to be made
    // first.
    QDir().mkpath(homePath() + QStringLiteral("/settings"));
    QFile file(qlx::KPluginsSettings::filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    static const char garbage[] = "\x00\xff[[[=\n==\n[tessaro\nstartRecodeTime=@Variant(\x01";
    // The length comes from the array, less its terminator. The first byte is zero, so a length
    // found by searching for a terminator would be 0 and nothing would be written.
    file.write(garbage, sizeof garbage - 1);
    file.close();
    qlx::KPluginsSettings settings;
    EXPECT_EQ(settings.value(QStringLiteral("tessaro/times"), 0).toLongLong(), 0);
    // A damaged file must stay usable: the new value is written, and a second object reads it
    // back.
    settings.setValue(QStringLiteral("tessaro/times"), 4);
    settings.sync();
    qlx::KPluginsSettings again;
    EXPECT_EQ(again.value(QStringLiteral("tessaro/times")).toLongLong(), 4);
}

} // namespace

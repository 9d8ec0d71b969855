#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kit/Preferences.h"

TEST(Preferences, ValuesKeepTheirTypesAcrossARestart)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    const int64_t seed = 9007199254740993LL;  // 2^53 + 1: lost by any double on the way
    {
        Preferences prefs(file);
        prefs.setValue("triple", QJsonArray{1, 2.5, -3});
        prefs.setValue("seed", QJsonValue(qint64(seed)));
        prefs.setValue("unitInch", true);
        prefs.setValue("appLanguage", QStringLiteral("en"));
        prefs.setValue("ratio", 0.1);
        prefs.setBytes("blob", QByteArray("\x00\x01{json}", 8));
        prefs.setInteger("count", -42);
        prefs.setValue("sectionInfo_ÜBERGABE & EXPORT", true);
        prefs.setValue("quickApp1_Name", QStringLiteral("Plotter \"Pro\" = [x]; ü"));
    }
    Preferences reread(file);
    const QJsonValue triple = reread.value("triple");
    ASSERT_TRUE(triple.isArray());
    ASSERT_EQ(triple.toArray().size(), 3);
    EXPECT_EQ(triple.toArray().at(0).toDouble(), 1.0);
    EXPECT_EQ(triple.toArray().at(1).toDouble(), 2.5);
    EXPECT_EQ(triple.toArray().at(2).toDouble(), -3.0);
    EXPECT_EQ(reread.integerValue("seed"), seed);
    EXPECT_EQ(reread.integer("seed"), seed);
    EXPECT_TRUE(reread.value("unitInch").isBool());
    EXPECT_TRUE(reread.boolValue("unitInch"));
    EXPECT_EQ(reread.stringValue("appLanguage"), "en");
    EXPECT_EQ(reread.doubleValue("ratio"), 0.1);
    EXPECT_EQ(reread.bytes("blob"), QByteArray("\x00\x01{json}", 8));
    EXPECT_EQ(reread.integer("count"), -42);
    EXPECT_TRUE(reread.boolValue("sectionInfo_ÜBERGABE & EXPORT"));
    EXPECT_EQ(reread.stringValue("quickApp1_Name"), "Plotter \"Pro\" = [x]; ü");
}

TEST(Preferences, EngineReadsFollowTheStoredType)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.ini"));
    prefs.setBoolean("flag", true);
    prefs.setInteger("number", 7);
    prefs.setData("bytes", {1, 2, 3});
    prefs.setValue("text", QStringLiteral("7"));

    EXPECT_EQ(prefs.integer("flag"), 1);       // a Boolean reads as 0 or 1
    EXPECT_TRUE(prefs.boolean("number"));      // an integer reads as "not 0"
    EXPECT_FALSE(prefs.data("number").has_value());
    EXPECT_EQ(prefs.integer("bytes"), 0);
    EXPECT_EQ(prefs.data("bytes"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(prefs.integer("text"), 0);       // a text is no number
    EXPECT_EQ(prefs.integer("missing"), 0);
    EXPECT_FALSE(prefs.boolean("missing"));
    EXPECT_FALSE(prefs.contains("missing"));
    EXPECT_TRUE(prefs.contains("text"));
}

TEST(Preferences, EveryWriteSignalsItsKeyEvenWhenEqual)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath("prefs.ini"));
    QSignalSpy spy(&prefs, &Preferences::changed);
    prefs.setValue("unitInch", true);
    prefs.setValue("unitInch", true);
    prefs.remove("unitInch");
    ASSERT_EQ(spy.count(), 3);
    for (const auto& call : spy) EXPECT_EQ(call.at(0).toString(), "unitInch");
    EXPECT_FALSE(prefs.containsKey("unitInch"));
    EXPECT_TRUE(prefs.boolValue("unitInch", true));  // missing: the fallback
}

TEST(Preferences, ForeignTextInTheFileIsKeptAsText)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("handWritten", "not json {");
    }
    Preferences prefs(file);
    EXPECT_EQ(prefs.stringValue("handWritten"), "not json {");
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// The file is written by us and read by QSettings: whatever a value or key holds, both agree on it.
TEST(Preferences, QSettingsReadsBackEveryKeyAndValueWeWrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    QByteArray allBytes;
    for (int b = 0; b < 256; ++b) allBytes += char(b);
    const QStringList texts = {
        QString(),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("a,b;c=d \"quoted\" \\back\\slash"),
        QStringLiteral("line\nbreak\ttab\rreturn"),
        QStringLiteral("\x01" "abc" "\x7f" "F0"),  // hex digits right after escaped characters
        QStringLiteral("@ByteArray(not bytes)"),
        QStringLiteral("Grüße, 日本, 🎨 and \u202E"),
        QStringLiteral("[General]\nkey=value"),
    };
    const QStringList keys = {QStringLiteral("plain_key-1.0"), QStringLiteral("with space & sign%"),
                              QStringLiteral("group/inner/key"), QStringLiteral("Übergabe 🎨 日本")};
    {
        Preferences prefs(file);
        for (int i = 0; i < texts.size(); ++i) prefs.setValue(QStringLiteral("text%1").arg(i), texts[i]);
        for (const QString& key : keys) prefs.setValue(key, key);
        prefs.setBytes("allBytes", allBytes);
        prefs.setBytes("emptyBytes", QByteArray());
        ASSERT_TRUE(prefs.sync());
    }
    Preferences reread(file);
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(reread.stringValue(QStringLiteral("text%1").arg(i), QStringLiteral("missing")), texts[i]) << i;
    for (const QString& key : keys) EXPECT_EQ(reread.stringValue(key), key) << key.toStdString();
    EXPECT_EQ(reread.bytes("allBytes"), allBytes);
    EXPECT_EQ(reread.bytes("emptyBytes"), QByteArray());

    // QSettings itself sees the same keys, bytes as bytes.
    const QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.status(), QSettings::NoError);
    EXPECT_TRUE(raw.contains("group/inner/key"));
    EXPECT_EQ(raw.value("allBytes").typeId(), QMetaType::QByteArray);
    EXPECT_EQ(raw.value("allBytes").toByteArray(), allBytes);
}

// A settings file QSettings wrote (groups, lists, its own escapes) stays readable, and rewriting it keeps
// every key.
TEST(Preferences, AFileQSettingsWroteIsReadAndRewrittenWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        QSettings raw(file, QSettings::IniFormat);
        raw.setValue("unitInch", "true");
        raw.setValue("palettes/user", QByteArray("[{\"name\":\"Grün\"}]\x00\xff", 18));
        raw.setValue("quickApp1_Name", "\"Plotter, \u00fc\"");
    }
    {
        Preferences prefs(file);
        EXPECT_TRUE(prefs.boolValue("unitInch"));
        EXPECT_EQ(prefs.bytes("palettes/user"), QByteArray("[{\"name\":\"Grün\"}]\x00\xff", 18));
        EXPECT_EQ(prefs.stringValue("quickApp1_Name"), QStringLiteral("Plotter, ü"));
        prefs.setValue("appLanguage", QStringLiteral("en"));
        ASSERT_TRUE(prefs.sync());
    }
    Preferences reread(file);
    EXPECT_TRUE(reread.boolValue("unitInch"));
    EXPECT_EQ(reread.bytes("palettes/user"), QByteArray("[{\"name\":\"Grün\"}]\x00\xff", 18));
    EXPECT_EQ(reread.stringValue("quickApp1_Name"), QStringLiteral("Plotter, ü"));
    EXPECT_EQ(reread.stringValue("appLanguage"), QStringLiteral("en"));
}

// On a full disk the settings file (the user's palettes, profiles and templates) stays as it was.
TEST(Preferences, AFullDiskKeepsThePreviousFileByteForByte)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        Preferences prefs(file);
        prefs.setBytes("palettes", QByteArray(3000, 'p'));
        prefs.setValue("appLanguage", QStringLiteral("de"));
        ASSERT_TRUE(prefs.sync());
    }
    const QByteArray previous = fileBytes(file);
    ASSERT_GT(previous.size(), 3000);

    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Preferences prefs(file);
        prefs.setValue("appLanguage", QStringLiteral("en"));
        const bool written = prefs.sync();
        const bool told = !prefs.writeError().isEmpty();
        prefs.setValue("unitInch", true);  // nothing pending is lost: the next write tries again
        ::_exit(!written && told && !prefs.sync() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write is reported";
    EXPECT_EQ(fileBytes(file), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prefs.ini"}) << "no temporary left";
}

// Written soon after a change without being asked, and by the store's end at the latest.
TEST(Preferences, ChangesReachTheFileWithoutAnExplicitSync)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    auto prefs = std::make_unique<Preferences>(file);
    prefs->setValue("appLanguage", QStringLiteral("en"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Preferences(file).stringValue("appLanguage") == "en"; }, 5000));
    prefs->setValue("appLanguage", QStringLiteral("de"));
    prefs.reset();
    EXPECT_EQ(Preferences(file).stringValue("appLanguage"), "de");
}

// A settings folder that is a link (to a folder others can read) gets no settings file.
TEST(Preferences, ALinkedSettingsFolderIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("shared")));
    ASSERT_TRUE(QFile::link(dir.filePath("shared"), dir.filePath("config")));
    Preferences prefs(dir.filePath("config/prefs.ini"));
    prefs.setValue("appLanguage", QStringLiteral("en"));
    EXPECT_FALSE(prefs.sync());
    EXPECT_FALSE(prefs.writeError().isEmpty());
    EXPECT_TRUE(QDir(dir.filePath("shared")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(prefs.stringValue("appLanguage"), "en") << "the value is kept in memory";
}

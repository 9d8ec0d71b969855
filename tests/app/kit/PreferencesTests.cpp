#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>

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

#include <gtest/gtest.h>

#include "ChildTestRun.h"
#include "QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "StencilCore/model/PaletteManager.h"
#include "kit/Preferences.h"

using testsupport::ChildTestRun;

namespace {

// Work for a second process on the same settings file: this test program runs itself with only
// PreferencesChild.DISABLED_Job selected, the job as the child's role and the file as its argument.
ChildTestRun startChild(const char* job, const QString& file)
{
    return ChildTestRun::launch(job, file.toStdString(), {"PreferencesChild.DISABLED_Job", {}});
}

// Waits at most `limit` for the child (killed past it); whether it ran its job without a failure.
::testing::AssertionResult waitForChild(ChildTestRun child, std::chrono::seconds limit = std::chrono::seconds(120))
{
    child.wait(limit);
    if (child.passed()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the child process: " << child.describe();
}

// The libraries' keys: what a user loses when a window drops another's writes.
const QStringList libraryKeys = {QStringLiteral("Pellmor_CustomPalettes"),
                                 QStringLiteral("Pellmor_CustomMaterialPresets"),
                                 QStringLiteral("Pellmor_SettingsTemplates")};

QByteArray libraryList(const QString& key, const QString& name)
{
    return QStringLiteral("[{\"id\":\"%1\",\"name\":\"%2\"}]").arg(key, name).toUtf8();
}

}  // namespace

// A disabled test the parent runs in a child process (see startChild()).
TEST(PreferencesChild, DISABLED_Job)
{
    const QByteArray job = QByteArray::fromStdString(ChildTestRun::role());
    const QString file = QString::fromStdString(ChildTestRun::argument());
    ASSERT_FALSE(file.isEmpty());
    if (job == "full-disk") {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        Preferences prefs(file);
        prefs.setValue("appLanguage", QStringLiteral("en"));
        EXPECT_FALSE(prefs.sync());
        EXPECT_FALSE(prefs.writeError().isEmpty()) << "the failed write is reported";
        prefs.setValue("unitInch", true);  // nothing pending is lost: the next write tries again
        EXPECT_FALSE(prefs.sync());
    } else if (job == "add-libraries") {
        // The other window adds to every library and is closed.
        Preferences prefs(file);
        for (const QString& key : libraryKeys) prefs.setBytes(key, libraryList(key, QStringLiteral("child")));
    } else if (job == "add-palette") {
        // The other window, open since before, adds a palette and is closed.
        Preferences prefs(file);
        stencil::PaletteManager palettes(prefs);
        palettes.addPalette("child");
    } else if (job == "change-language") {
        Preferences prefs(file);
        prefs.setValue("appLanguage", QStringLiteral("en"));
        EXPECT_TRUE(prefs.sync());
    } else if (job == "many-keys") {
        Preferences prefs(file);
        for (int i = 0; i < 40; ++i) {
            prefs.setValue(QStringLiteral("child_%1").arg(i), i);
            ASSERT_TRUE(prefs.sync()) << prefs.writeError().toStdString();
        }
    } else if (job == "hold-lock") {
        // Another program holds the settings file's lock until told to let go (a minute at most), as a
        // window that hangs in its write would.
        const QFileInfo info(file);
        const QString lock = info.absolutePath() + "/." + info.fileName() + ".lock";
        const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        QFile held(lock + ".held");
        ASSERT_TRUE(held.open(QIODevice::WriteOnly));
        held.close();
        EXPECT_TRUE(QTest::qWaitFor([&lock] { return QFile::exists(lock + ".release"); }, 60000));
        ::close(fd);
    } else {
        FAIL() << "unknown job " << job.toStdString();
    }
}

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
    // (A fresh QSettings finds a "/" key of [General] only in its list of all keys: it looks up the section
    // "group" for it.)
    EXPECT_TRUE(raw.allKeys().contains("group/inner/key"));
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

// What QSettings reads from a file, as the store keeps it: bytes as bytes, a text as the JSON value it holds
// (else as text), a list as an array of texts.
std::optional<QJsonValue> asStored(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::QStringList) return QJsonValue(QJsonArray::fromStringList(raw.toStringList()));
    if (raw.typeId() != QMetaType::QString) return std::nullopt;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + raw.toString().toUtf8() + "]");
    if (wrapped.isArray() && wrapped.array().size() == 1) return wrapped.array().at(0);
    return QJsonValue(raw.toString());
}

// The store reads the file itself; on files QSettings wrote or a person edited (comments, sections, lists,
// line ends, escapes) it finds the same keys and values QSettings does.
TEST(Preferences, ReadsTheFileAsQSettingsDoes)
{
    const QByteArray handWritten =
        "\xef\xbb\xbf; written by hand\r\n"
        "[General]\r\n"
        "plain = hello world   ; a comment\r\n"
        "quoted=\"  spaced, \\\"inner\\\"  \"  \r\n"
        "list=a, b c ,\"d,e\"\n"
        "escapes=\"\\x41\\x3b1\\101\\t\\n\\x263a\"\n"
        "continued=\"first \\\nsecond\"\n"
        "multi=\"line one\nline two\"\n"
        "utf8=Grüße 日本\n"
        "at=@@home\n"
        "bytes=@ByteArray(a\\0b\\xff)\n"
        "  spaced key  =  3  \n"
        "number=42\n"
        "flag=true\n"
        "broken line without equals\n"
        "\n"
        "[Group%20One]\n"
        "in\\ner=1.5\n"
        "[general]\n"
        "late=\"[1,2]\"\n"
        "[%General]\n"
        "k=gk\n"
        "[%U65E5x]\n"
        "%U672C%2Fz=text\n";
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(handWritten);
    }
    const QSettings raw(file, QSettings::IniFormat);
    const Preferences prefs(file);
    ASSERT_EQ(raw.allKeys().size(), 16) << raw.allKeys().join(", ").toStdString();
    for (const QString& key : raw.allKeys()) {
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(prefs.containsKey(key));
        const QVariant value = raw.value(key);
        if (value.typeId() == QMetaType::QByteArray) {
            EXPECT_EQ(prefs.bytes(key), value.toByteArray());
        } else {
            ASSERT_TRUE(asStored(value).has_value()) << value.typeName();
            EXPECT_EQ(prefs.value(key), *asStored(value));
        }
    }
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

    // A file size limit of 1 KiB in a process of its own stands for the full disk.
    EXPECT_TRUE(waitForChild(startChild("full-disk", file))) << "the failed write is reported";
    EXPECT_EQ(fileBytes(file), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{".prefs.ini.lock", "prefs.ini"}))
        << "no temporary left";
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

// Two windows of the program are two stores on one file. Window B stays open while window A adds to every
// library and is closed; whichever way B writes next, nothing of A's is lost, and B sees it afterwards.
TEST(PreferencesWindows, AWriteKeepsWhatAnotherWindowStoredSince)
{
    enum class Write { sync, timer, close };
    for (const Write how : {Write::sync, Write::timer, Write::close}) {
        SCOPED_TRACE(int(how));
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        {
            Preferences first(file);
            first.setValue("appLanguage", QStringLiteral("de"));
        }
        auto windowB = std::make_unique<Preferences>(file);
        QSignalSpy changedInB(windowB.get(), &Preferences::changed);
        {
            Preferences windowA(file);
            for (const QString& key : libraryKeys) windowA.setBytes(key, libraryList(key, "A"));
            windowA.setValue("appLanguage", QStringLiteral("en"));
        }
        windowB->setValue("windowGeometry", QJsonArray{10, 20, 800, 600});
        if (how == Write::sync) {
            ASSERT_TRUE(windowB->sync());
        } else if (how == Write::timer) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Preferences(file).containsKey("windowGeometry"); }, 5000));
        } else {
            windowB.reset();
        }

        const Preferences reread(file);
        for (const QString& key : libraryKeys) EXPECT_EQ(reread.bytes(key), libraryList(key, "A")) << key.toStdString();
        EXPECT_EQ(reread.stringValue("appLanguage"), "en");
        EXPECT_TRUE(reread.containsKey("windowGeometry"));
        if (!windowB) continue;
        for (const QString& key : libraryKeys)
            EXPECT_EQ(windowB->bytes(key), libraryList(key, "A")) << key.toStdString();
        EXPECT_EQ(windowB->stringValue("appLanguage"), "en");
        QStringList signalled;
        for (const auto& call : changedInB) signalled << call.at(0).toString();
        for (const QString& key : libraryKeys + QStringList{"appLanguage"})
            EXPECT_TRUE(signalled.contains(key)) << key.toStdString() << " changed underneath without a signal";
    }
}

// A write applies only the store's own changes: what another window removed or changed stays so, and the
// same key changed in both keeps the later write.
TEST(PreferencesWindows, AnotherWindowsRemovalsAndChangesAreNotReverted)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    {
        Preferences first(file);
        first.setBytes("Pellmor_CustomPalettes", "old");
        first.setValue("unitInch", true);
        first.setValue("canvasWeave", 1);
    }
    Preferences windowA(file);
    Preferences windowB(file);
    windowA.remove("Pellmor_CustomPalettes");
    windowA.setValue("unitInch", false);
    ASSERT_TRUE(windowA.sync());
    windowB.setValue("showRulers", true);
    ASSERT_TRUE(windowB.sync());
    EXPECT_FALSE(windowB.containsKey("Pellmor_CustomPalettes"));
    EXPECT_FALSE(windowB.boolValue("unitInch", true));

    windowB.setValue("canvasWeave", 3);
    ASSERT_TRUE(windowB.sync());
    windowA.setValue("canvasWeave", 2);
    windowA.setValue("scrollZoomsPreview", true);
    ASSERT_TRUE(windowA.sync());
    ASSERT_TRUE(windowB.sync());  // nothing of B's own pending: the file stays as A left it

    const Preferences reread(file);
    EXPECT_FALSE(reread.containsKey("Pellmor_CustomPalettes"));
    EXPECT_FALSE(reread.boolValue("unitInch", true));
    EXPECT_TRUE(reread.boolValue("showRulers"));
    EXPECT_TRUE(reread.boolValue("scrollZoomsPreview"));
    EXPECT_EQ(reread.integerValue("canvasWeave"), 2);
}

// Another window's change that leaves the file just as long, made within the same moment, is seen too (a
// reader that trusts the file's size and time would take the file for unchanged and write the old value back).
// Every write here gets the same modification time, as writes within one tick of a coarse file clock do.
TEST(PreferencesWindows, ASameSizeChangeByAnotherWindowIsNotWrittenBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    const auto sameMoment = [&file] {
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        return ::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0) == 0;
    };
    Preferences windowA(file);
    Preferences windowB(file);
    for (int round = 0; round < 20; ++round) {
        const QString language = QStringLiteral("l%1").arg(round % 10);
        windowA.setValue("appLanguage", language);
        ASSERT_TRUE(windowA.sync());
        ASSERT_TRUE(sameMoment());
        windowB.setValue("canvasWeave", round % 2);
        ASSERT_TRUE(windowB.sync());
        ASSERT_TRUE(sameMoment());
        EXPECT_EQ(windowB.stringValue("appLanguage"), language) << round;
        EXPECT_EQ(Preferences(file).stringValue("appLanguage"), language) << round;
    }
}

// While another window writes (it holds the lock), a write waits; when the lock stays taken beyond the
// store's limit, the write is given up and reported, the file kept, and the change written later.
TEST(PreferencesWindows, AWriteGivesUpWhenTheLockStaysTakenAndKeepsItsChange)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences prefs(file);
    prefs.setValue("appLanguage", QStringLiteral("de"));
    ASSERT_TRUE(prefs.sync());
    const QByteArray previous = fileBytes(file);

    const int otherWindow = ::open(QFile::encodeName(dir.filePath(".prefs.ini.lock")).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(otherWindow, 0) << "the lock file lies beside the settings file";
    ASSERT_EQ(::flock(otherWindow, LOCK_EX | LOCK_NB), 0);
    prefs.setLockTimeout(std::chrono::milliseconds(200));
    prefs.setValue("appLanguage", QStringLiteral("en"));
    EXPECT_FALSE(prefs.sync());
    EXPECT_FALSE(prefs.writeError().isEmpty());
    EXPECT_EQ(fileBytes(file), previous);
    EXPECT_EQ(prefs.stringValue("appLanguage"), "en");

    ::close(otherWindow);
    EXPECT_TRUE(prefs.sync());
    EXPECT_EQ(Preferences(file).stringValue("appLanguage"), "en");
}

// The same with a real second program: its libraries survive this window's writes and its close.
TEST(PreferencesWindows, AnotherProcessesLibrariesSurviveThisWindow)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    auto window = std::make_unique<Preferences>(file);
    window->setValue("appLanguage", QStringLiteral("de"));
    ASSERT_TRUE(window->sync());

    ASSERT_TRUE(waitForChild(startChild("add-libraries", file)));
    window->setValue("unitInch", true);
    ASSERT_TRUE(window->sync());
    for (const QString& key : libraryKeys)
        EXPECT_EQ(window->bytes(key), libraryList(key, "child")) << key.toStdString();

    ASSERT_TRUE(waitForChild(startChild("change-language", file)));
    window->setValue("windowGeometry", QJsonArray{0, 0, 640, 480});
    window.reset();  // closing stores the window's place

    const Preferences reread(file);
    for (const QString& key : libraryKeys) EXPECT_EQ(reread.bytes(key), libraryList(key, "child")) << key.toStdString();
    EXPECT_EQ(reread.stringValue("appLanguage"), "en");
    EXPECT_TRUE(reread.boolValue("unitInch"));
    EXPECT_TRUE(reread.containsKey("windowGeometry"));
}

// A palette another program added while this window was open survives this window's own add.
TEST(PreferencesWindows, APaletteAnotherProcessAddedSurvivesThisWindowsAdd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences window(file);
    stencil::PaletteManager palettes(window);
    ASSERT_TRUE(window.sync());

    ASSERT_TRUE(waitForChild(startChild("add-palette", file)));
    palettes.addPalette("parent");
    ASSERT_TRUE(window.sync());
    const auto hasPalette = [](const stencil::PaletteManager& manager, const std::string& name) {
        return std::any_of(manager.palettes().begin(), manager.palettes().end(),
                           [&name](const stencil::StencilPalette& p) { return p.name == name; });
    };
    EXPECT_TRUE(hasPalette(palettes, "child"));
    EXPECT_TRUE(hasPalette(palettes, "parent"));
    EXPECT_EQ(palettes.palettes()[size_t(palettes.activePaletteIndex())].name, "parent");

    Preferences reread(file);
    const stencil::PaletteManager stored(reread);
    EXPECT_TRUE(hasPalette(stored, "child"));
    EXPECT_TRUE(hasPalette(stored, "parent"));
}

// Two programs writing at the same time: each write reads and replaces the file under the lock, so no key
// of either is lost between another's read and rename.
TEST(PreferencesWindows, TwoProcessesWritingAtOnceLoseNoKey)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    ChildTestRun child = startChild("many-keys", file);
    ASSERT_TRUE(child.running()) << child.describe();
    // Starts once the child writes, so the two overlap.
    const bool childWrites = QTest::qWaitFor([&] { return fileBytes(file).contains("child_0"); }, 60000);
    Preferences window(file);
    bool written = true;
    for (int i = 0; childWrites && written && i < 40; ++i) {
        window.setValue(QStringLiteral("parent_%1").arg(i), i);
        written = window.sync();
    }
    ASSERT_TRUE(waitForChild(std::move(child)));
    ASSERT_TRUE(written) << window.writeError().toStdString();
    ASSERT_TRUE(childWrites);

    const Preferences reread(file);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(reread.integerValue(QStringLiteral("child_%1").arg(i), -1), i) << i;
        EXPECT_EQ(reread.integerValue(QStringLiteral("parent_%1").arg(i), -1), i) << i;
    }
}

namespace {

// How a settings file can be beyond writing, whoever runs the program (root included).
struct Unwritable {
    const char* what;
    // Spoils the settings at `file` (in a fresh folder `dir`); false when it could not.
    std::function<bool(const QString& dir, const QString& file)> spoil;
    // A word the reason shown to the user holds.
    const char* reason;
    bool onlyWithoutRoot = false;
};

bool makeFile(const QString& path, qint64 size)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(size);
}

}  // namespace

// Settings that cannot be written at all are said to the user once, with the reason, however many changes
// fail; the values stay in memory, and the next write that succeeds ends the word.
TEST(Preferences, SettingsThatCannotBeWrittenAreToldOnceWithTheReason)
{
    // The reasons are looked for in German.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    const QString lockName = QStringLiteral(".prefs.ini.lock");
    const Unwritable cases[] = {
        {"the lock file is a folder",
         [&](const QString& dir, const QString&) { return QDir(dir).mkdir(lockName); }, "Sperrdatei"},
        {"the lock file is a link",
         [&](const QString& dir, const QString&) {
             return makeFile(dir + "/elsewhere", 0) && QFile::link(dir + "/elsewhere", dir + "/" + lockName);
         },
         "Sperrdatei"},
        // Root opens a file of mode 000 all the same: this case speaks for other users only.
        {"the lock file has mode 000",
         [&](const QString& dir, const QString&) {
             return makeFile(dir + "/" + lockName, 0) && ::chmod(QFile::encodeName(dir + "/" + lockName), 0) == 0;
         },
         "Sperrdatei", true},
        {"the settings file is larger than 64 MiB",
         [](const QString&, const QString& file) { return makeFile(file, qint64(70) << 20); }, "64 MiB"},
        {"the settings file is a folder", [](const QString&, const QString& file) { return QDir().mkdir(file); },
         "keine gewöhnliche Datei"},
        // A read-only folder of the user's own is made writable again (settings folders are kept 0700); a
        // folder that cannot even be made, below a regular file, stands for one that cannot be written.
        {"the settings folder cannot be made",
         [](const QString& dir, const QString&) { return QDir(dir).removeRecursively() && makeFile(dir, 0); },
         "kein privater Ordner"},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.onlyWithoutRoot && ::geteuid() == 0) continue;
        QTemporaryDir dir;
        const QString folder = dir.filePath("config");
        const QString file = folder + "/prefs.ini";
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.spoil(folder, file));
        {
            Preferences prefs(file);
            QSignalSpy told(&prefs, &Preferences::problemChanged);
            for (const char* language : {"en", "de", "fr"}) {
                prefs.setValue("appLanguage", QString::fromUtf8(language));
                EXPECT_FALSE(prefs.sync());
            }
            EXPECT_EQ(prefs.stringValue("appLanguage"), "fr") << "the value is kept in memory";
            EXPECT_TRUE(prefs.hasPendingChanges());
            EXPECT_EQ(told.count(), 1) << "told once, not with every change";
            const QString text = prefs.problemText();
            EXPECT_TRUE(text.contains(QStringLiteral("nicht gesichert"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromUtf8(c.reason))) << text.toStdString();
        }
    }
    Preferences::shared().remove(QStringLiteral("appLanguage"));
}

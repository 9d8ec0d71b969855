#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "StencilCore/model/MaterialPresetManager.h"
#include "StencilCore/model/PaletteManager.h"
#include "StencilCore/model/SettingsTemplateManager.h"
#include "kit/Preferences.h"

// Two windows, each with its own store on one settings file and its own copy of every library.
namespace shared_libraries_tests {

// One library kind, driven by record name.
struct Library {
    virtual ~Library() = default;
    virtual void add(const std::string& name) = 0;
    virtual void remove(const std::string& name) = 0;
    virtual void reload() = 0;
    virtual std::vector<std::string> names() const = 0;
    bool has(const std::string& name) const
    {
        const auto all = names();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
};

template <class Manager>
std::vector<std::string> namesOf(const std::vector<Manager>& records)
{
    std::vector<std::string> names;
    for (const auto& r : records) names.push_back(r.name);
    return names;
}

struct Palettes final : Library {
    explicit Palettes(stencil::PreferencesStore& store) : manager(store) {}
    void add(const std::string& name) override { manager.addPalette(name); }
    void remove(const std::string& name) override
    {
        const auto all = names();
        manager.setActivePaletteIndex(int(std::find(all.begin(), all.end(), name) - all.begin()));
        manager.deleteCurrentPalette();
    }
    void reload() override { manager.reloadPalettes(); }
    std::vector<std::string> names() const override { return namesOf(manager.palettes()); }
    stencil::PaletteManager manager;
};

struct Profiles final : Library {
    explicit Profiles(stencil::PreferencesStore& store) : manager(store) {}
    void add(const std::string& name) override { manager.addPreset(name, 5, 1, 2, 20, 40); }
    void remove(const std::string& name) override
    {
        const auto all = names();
        manager.deletePreset(int(std::find(all.begin(), all.end(), name) - all.begin()));
    }
    void reload() override { manager.reloadPresets(); }
    std::vector<std::string> names() const override { return namesOf(manager.presets()); }
    stencil::MaterialPresetManager manager;
};

struct Templates final : Library {
    explicit Templates(stencil::PreferencesStore& store) : manager(store) {}
    void add(const std::string& name) override
    {
        stencil::SettingsTemplate t;
        t.name = name;
        manager.add(t);
    }
    void remove(const std::string& name) override
    {
        for (const auto& t : manager.templates())
            if (t.name == name) return manager.remove(t);
    }
    void reload() override { manager.reloadTemplates(); }
    std::vector<std::string> names() const override { return namesOf(manager.templates()); }
    stencil::SettingsTemplateManager manager;
};

struct Kind {
    const char* name;
    std::function<std::unique_ptr<Library>(stencil::PreferencesStore&)> open;
};

const Kind kinds[] = {
    {"palettes", [](stencil::PreferencesStore& s) { return std::unique_ptr<Library>(new Palettes(s)); }},
    {"profiles", [](stencil::PreferencesStore& s) { return std::unique_ptr<Library>(new Profiles(s)); }},
    {"templates", [](stencil::PreferencesStore& s) { return std::unique_ptr<Library>(new Templates(s)); }},
};


// Both windows open before either adds: each add keeps the other's, in the file and in both windows.
TEST(SharedLibraries, AddsAndRemovesInTwoWindowsAllSurvive)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        Preferences storeA(file), storeB(file);
        auto a = kind.open(storeA);
        auto b = kind.open(storeB);
        a->add("from A");
        ASSERT_TRUE(storeA.sync());
        b->add("from B");
        ASSERT_TRUE(storeB.sync());
        storeA.reload();
        a->reload();
        for (const Library* window : {a.get(), b.get()}) {
            EXPECT_TRUE(window->has("from A"));
            EXPECT_TRUE(window->has("from B"));
        }
        {
            Preferences reread(file);
            const auto fresh = kind.open(reread);
            EXPECT_TRUE(fresh->has("from A"));
            EXPECT_TRUE(fresh->has("from B"));
        }

        // A removes its record while B, not reloaded, adds one more.
        a->remove("from A");
        ASSERT_TRUE(storeA.sync());
        b->add("again B");
        ASSERT_TRUE(storeB.sync());
        storeA.reload();
        a->reload();
        for (const Library* window : {a.get(), b.get()}) {
            EXPECT_FALSE(window->has("from A"));
            EXPECT_TRUE(window->has("from B"));
            EXPECT_TRUE(window->has("again B"));
        }
    }
}

// An edit this window has not stored yet stays through a reload and reaches the file with the next save.
TEST(SharedLibraries, AnUnsavedEditSurvivesAnotherWindowsAdd)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences storeA(file), storeB(file);
    Profiles a(storeA), b(storeB);
    const std::string first = a.manager.presets().front().name;
    a.manager.modifyPresets([](std::vector<stencil::MaterialPreset>& list) { list.front().name = "renamed in A"; });
    b.add("from B");
    ASSERT_TRUE(storeB.sync());
    storeA.reload();
    a.reload();
    EXPECT_TRUE(a.has("renamed in A"));
    EXPECT_TRUE(a.has("from B"));
    a.manager.savePresets();
    ASSERT_TRUE(storeA.sync());
    Preferences reread(file);
    const Profiles fresh(reread);
    EXPECT_TRUE(fresh.has("renamed in A"));
    EXPECT_FALSE(fresh.has(first));
    EXPECT_TRUE(fresh.has("from B"));
}

// A window follows the file while open: the folder watch reads it again and the managers take in the list.
TEST(SharedLibraries, AnOpenWindowSeesAnotherWindowsAddWithoutWritingItself)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prefs.ini");
    Preferences storeA(file), storeB(file);
    Palettes a(storeA), b(storeB);
    QObject::connect(&storeB, &Preferences::changed, &storeB, [&b](const QString& key) {
        if (key == QLatin1String(stencil::PaletteManager::storageKey)) b.reload();
    }, Qt::QueuedConnection);
    ASSERT_TRUE(storeB.sync());  // B has nothing left to write, so no write of its own reads the file again
    a.add("from A");
    ASSERT_TRUE(storeA.sync());
    EXPECT_TRUE(QTest::qWaitFor([&b] { return b.has("from A"); }, 10000));
}

// A's add cannot be written (another program holds the lock); B then adds and writes. A's next write merges
// its add into B's list instead of writing A's whole list over it: both records stay, in the file and in A.
TEST(SharedLibraries, AnAddThatCouldNotBeWrittenIsMergedLaterAndKeepsAnotherWindowsNewerOne)
{
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        QTemporaryDir dir;
        const QString file = dir.filePath("prefs.ini");
        Preferences storeA(file), storeB(file);
        storeA.setLockTimeout(std::chrono::milliseconds(0));
        auto a = kind.open(storeA);
        auto b = kind.open(storeB);
        ASSERT_TRUE(storeA.sync());
        ASSERT_TRUE(storeB.sync());

        const int otherProgram =
            ::open(QFile::encodeName(dir.filePath(".prefs.ini.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(otherProgram, 0);
        ASSERT_EQ(::flock(otherProgram, LOCK_EX | LOCK_NB), 0);
        a->add("from A");
        EXPECT_TRUE(a->has("from A")) << "the window keeps its add";
        EXPECT_FALSE(storeA.writeError().isEmpty()) << "the add was not written";
        ::close(otherProgram);

        b->add("from B");
        ASSERT_TRUE(storeB.sync());
        // A's next write, of anything (here: as it quits).
        storeA.setValue("appLanguage", QStringLiteral("en"));
        ASSERT_TRUE(storeA.sync()) << storeA.writeError().toStdString();
        a->reload();
        EXPECT_TRUE(a->has("from A"));
        EXPECT_TRUE(a->has("from B"));

        Preferences reread(file);
        const auto fresh = kind.open(reread);
        EXPECT_TRUE(fresh->has("from A"));
        EXPECT_TRUE(fresh->has("from B")) << "another window's newer record was written over";
    }
}

}  // namespace shared_libraries_tests

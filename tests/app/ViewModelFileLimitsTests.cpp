// What the program writes, it opens again: each count the project file reader limits is kept where the data is
// made (a dab of the mask brush, an area edit, a manual bridge, a layer name) with a message then, and so are the
// JSON values and the size of the whole file, whichever edits filled it. A project past a limit all the same is
// neither saved nor kept in a crash copy as a file that would not open, and an opened file that a save could not
// write again says so at opening. The limits are lowered here, so that a few edits reach them: the counting is the
// same at any limit, and the reader's own limits are tested at their full size in ProjectFileDecoderTest.

#include "ProjectFileFixtures.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <functional>

#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectFileTally.h"
#include "ViewModelTestSupport.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"

using namespace projectfiles;

namespace {

// Low enough that a few edits reach each count; the values and the size far off unless a test lowers them too.
constexpr stencil::ProjectFileLimits lowered{.areaEdits = 12,
                                             .pointsPerAreaEdit = 40,
                                             .maskStrokes = 30,
                                             .manualBridges = 6,
                                             .layerStates = 100,
                                             .layerNames = 8};

// Saves as the window does (on a pool thread, the event loop running) and waits for its end.
ProjectFileSession::SaveResult savedAtTheLimit(StencilProjectViewModel& vm, const QUrl& file)
{
    auto outcome = std::make_shared<std::optional<ProjectFileSession::SaveResult>>();
    QString refusal;
    ProjectFileSession::SaveResult refused;
    if (!vm.fileSession().startSave(file, std::nullopt, std::nullopt, false,
                                    [outcome](ProjectFileSession::SaveResult result) { *outcome = std::move(result); },
                                    &refusal)) {
        refused.errorMessage = refusal;
        return refused;
    }
    if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 120000)) {
        refused.errorMessage = QStringLiteral("the save did not end within two minutes");
        return refused;
    }
    return **outcome;
}

// Carried names: of colours no layer has, as a project gathers them over many separations.
std::map<QString, QString> carriedLayerNames(int64_t count)
{
    std::map<QString, QString> names;
    for (int64_t i = 0; names.size() < size_t(count); ++i) {
        const QString hex = QStringLiteral("#%1").arg(0x100000 + i, 6, 16, QLatin1Char('0')).toUpper();
        names[hex] = QStringLiteral("Alt %1").arg(i);
    }
    return names;
}

int64_t placedBridgesOf(const StencilProjectViewModel& vm)
{
    int64_t placed = 0;
    for (const auto& layer : vm.layers()) placed += int64_t(layer.manualBridges.size());
    return placed;
}

// Brush edits without a colour: kept and written like any, cheap to replay on every opening.
stencil::AreaEdit cheapEdit()
{
    return stencil::AreaEdit(0.5, 0.5, 0, 0, std::nullopt, std::string("brush"), std::vector<double>{0.5, 0.5}, 0.01);
}

// What the reader counts in the file a save writes now (the project with its picture), and the file's length.
stencil::ProjectFileFigures fileFigures(StencilProjectViewModel& vm)
{
    const std::optional<QByteArray> bytes = vm.exportProjectDocument(vm.motifWidthMM(), std::nullopt, true);
    if (!bytes) return {-1, -1};
    const stencil::ScopedProjectFileLimits generous(stencil::ProjectFileLimits{});
    const auto document = stencil::StencilProjectDocument::decode(std::string_view(bytes->constData(), bytes->size()));
    if (!document) return {-1, -1};
    const auto values = stencil::countProjectFileValues(*document);
    return {values ? values->values : -1, bytes->size()};
}

class FileLimitsTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        // The messages are checked in the words of the source language.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        limits.emplace(lowered);
        ProjectFilesTest::SetUp();
    }
    void TearDown() override
    {
        viewmodeltest::drainBackgroundWork();
        limits.reset();
        Preferences::shared().remove(appLanguageKey);
    }

    void loadPicture(const QString& name = QStringLiteral("limits.png"))
    {
        loadAndWait(savePicture(blockPicture(120, 90), name));
        ASSERT_GE(vm->layers().size(), 2u);
    }

    // Other limits in force from now on (while nothing is read or written).
    void limitTo(const stencil::ProjectFileLimits& other)
    {
        limits.reset();
        limits.emplace(other);
    }

    // Opens the file at `url` in a view model of its own and hands it over once restored. What the program
    // wrote opens without a word about its limits.
    std::unique_ptr<StencilProjectViewModel> reopened(const QUrl& url)
    {
        auto fresh = std::make_unique<StencilProjectViewModel>(preferences);
        auto restored = std::make_shared<bool>(false);
        auto failure = std::make_shared<QString>();
        auto said = std::make_shared<QStringList>();
        QObject::connect(fresh.get(), &StencilProjectViewModel::projectRestored, [restored] { *restored = true; });
        QObject::connect(fresh.get(), &StencilProjectViewModel::projectOpenFailed,
                         [failure](const QString& message, const QString& details) { *failure = message + ' ' + details; });
        QObject::connect(fresh.get(), &StencilProjectViewModel::editRefused,
                         [said](const QString& message) { said->append(message); });
        EXPECT_TRUE(fresh->openProject(url));
        EXPECT_TRUE(QTest::qWaitFor([&] { return *restored || !failure->isEmpty(); }, 60000));
        EXPECT_TRUE(failure->isEmpty()) << failure->toStdString();
        EXPECT_TRUE(said->isEmpty()) << said->join('\n').toStdString();
        return fresh;
    }

    std::optional<stencil::ScopedProjectFileLimits> limits;
};

// ---- Each count alone --------------------------------------------------------------------------------------

// One count the reader limits: how a project is filled to some count of it, the edit the window makes, what the
// count is in a view model.
struct FileLimitCase {
    const char* what;
    int64_t limit;
    std::function<void(StencilProjectViewModel&, int64_t count)> fill;
    std::function<void(StencilProjectViewModel&)> edit;
    std::function<int64_t(const StencilProjectViewModel&)> count;
    QString refusal;  // the start of the message a refused edit shows
};

void PrintTo(const FileLimitCase& c, std::ostream* out) { *out << c.what; }

std::vector<FileLimitCase> fileLimitCases()
{
    return {
        {"mask brush dabs", lowered.maskStrokes,
         [](StencilProjectViewModel& vm, int64_t count) {
             vm.setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(count), stencil::MaskStroke(3, 4, 2, true)));
         },
         [](StencilProjectViewModel& vm) { vm.addMaskStroke(5, 6, 2, false); },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.maskStrokes().size()); },
         QStringLiteral("Die Hintergrundmaske hat bereits %1 Pinselpunkte").arg(lowered.maskStrokes)},
        {"area edits", lowered.areaEdits,
         [](StencilProjectViewModel& vm, int64_t count) {
             vm.setAreaEdits(std::vector<stencil::AreaEdit>(size_t(count), cheapEdit()));
         },
         [](StencilProjectViewModel& vm) { vm.addBrushEdit({{4, 4}, {6, 6}}, 1, std::nullopt, std::nullopt); },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.areaEdits().size()); },
         QStringLiteral("Das Bild hat bereits %1 Bereichsänderungen").arg(lowered.areaEdits)},
        {"manual bridges", lowered.manualBridges,
         [](StencilProjectViewModel& vm, int64_t count) {
             vm.modifyLayers([&](StencilProjectViewModel::LayerList& layers) {
                 layers[0].manualBridges.assign(size_t(count), stencil::BridgeEnds{{2, 2}, {3, 3}});
             });
         },
         [](StencilProjectViewModel& vm) {
             vm.setActiveLayerIndex(1);
             vm.addManualBridge({1, 1}, {vm.workWidth() - 2.0, vm.workHeight() - 2.0});
         },
         placedBridgesOf, QStringLiteral("Das Projekt hat bereits %1 manuelle Stege").arg(lowered.manualBridges)},
        {"layer names", lowered.layerNames,
         [](StencilProjectViewModel& vm, int64_t count) { vm.setLayerNames(carriedLayerNames(count)); },
         [](StencilProjectViewModel& vm) {
             // The user names the layers one after another, as in the layer list.
             for (const auto& layer : vm.layers()) {
                 const QString hex = QString::fromStdString(layer.color.hex());
                 if (!vm.layerNames().count(hex)) {
                     vm.setLayerName(QStringLiteral("Mein Rot"), hex);
                     return;
                 }
             }
         },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.layerNames().size()); },
         QStringLiteral("Das Projekt hat bereits %1 Ebenennamen").arg(lowered.layerNames)},
    };
}

class FileLimits : public FileLimitsTest, public ::testing::WithParamInterface<FileLimitCase> {
protected:
    void SetUp() override
    {
        FileLimitsTest::SetUp();
        loadPicture();
    }
};

TEST_P(FileLimits, TheLastEditUpToTheLimitIsTakenSavedAndOpensAgain)
{
    const FileLimitCase& c = GetParam();
    c.fill(*vm, c.limit - 1);
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    c.edit(*vm);
    ASSERT_EQ(c.count(*vm), c.limit);
    EXPECT_EQ(refused.count(), 0) << refused.value(0).value(0).toString().toStdString();
    ASSERT_TRUE(viewmodeltest::settle(*vm));

    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("full.pellmor")));
    const auto saved = savedAtTheLimit(*vm, file);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    const std::unique_ptr<StencilProjectViewModel> again = reopened(file);
    EXPECT_EQ(c.count(*again), c.limit);
}

TEST_P(FileLimits, OneEditPastTheLimitIsRefusedWithAMessage)
{
    const FileLimitCase& c = GetParam();
    c.fill(*vm, c.limit);
    ASSERT_TRUE(viewmodeltest::settle(*vm));
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    const int64_t layersRevision = vm->layersRevision();
    c.edit(*vm);
    c.edit(*vm);
    EXPECT_EQ(c.count(*vm), c.limit);
    EXPECT_EQ(vm->layersRevision(), layersRevision) << "a refused edit changed the layers";
    EXPECT_FALSE(vm->canUndo()) << "a refused edit left an undo step";
    // Said once for the run of refusals.
    ASSERT_EQ(refused.count(), 1);
    const QString message = refused.at(0).at(0).toString();
    EXPECT_TRUE(message.startsWith(c.refusal)) << message.toStdString();
    // Still savable, and what is saved opens.
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("kept.pellmor")));
    ASSERT_TRUE(savedAtTheLimit(*vm, file).written);
    EXPECT_EQ(c.count(*reopened(file)), c.limit);
}

TEST_P(FileLimits, AProjectPastTheLimitIsNeitherSavedNorKeptAsACrashCopy)
{
    const FileLimitCase& c = GetParam();
    // How the project got there does not matter: the writer does not write what the reader refuses.
    c.fill(*vm, c.limit + 1);
    ASSERT_TRUE(viewmodeltest::settle(*vm));
    const QString target = path(QStringLiteral("past.pellmor"));
    const auto saved = savedAtTheLimit(*vm, QUrl::fromLocalFile(target));
    EXPECT_FALSE(saved.written);
    EXPECT_TRUE(saved.errorMessage.contains(QStringLiteral("eine solche Projektdatei ließe sich nicht wieder öffnen")))
        << saved.errorMessage.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    vm->updateDirtyNow();
    EXPECT_TRUE(vm->isDirty()) << "a project that cannot be saved counted as saved";

    QFile::remove(vm->autosaveURL());
    QSignalSpy failed(vm.get(), &StencilProjectViewModel::autoSaveFailed);
    vm->writeAutoSave();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(vm->autoSaveError().contains(QStringLiteral("ließe sich nicht wieder öffnen")))
        << vm->autoSaveError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(vm->autosaveURL()));
}

std::string nameOf(const ::testing::TestParamInfo<FileLimitCase>& info)
{
    QString name = QString::fromUtf8(info.param.what);
    name.remove(QLatin1Char(' '));
    return name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachCount, FileLimits, ::testing::ValuesIn(fileLimitCases()), nameOf);

// ---- The whole file ----------------------------------------------------------------------------------------

// An edit that adds to the file, and how it is taken back.
struct EditKind {
    const char* what;
    std::function<void(StencilProjectViewModel&)> edit;
    std::function<void(StencilProjectViewModel&)> undo;
    std::function<int64_t(const StencilProjectViewModel&)> count;
};

// Which figure of the whole file fills it: its JSON values or its size.
enum class Filled { values, bytes };

struct WholeFileCase {
    EditKind kind;
    Filled filled;
};

void PrintTo(const WholeFileCase& c, std::ostream* out)
{
    *out << c.kind.what << (c.filled == Filled::values ? " values" : " bytes");
}

std::vector<WholeFileCase> wholeFileCases()
{
    const std::vector<EditKind> kinds = {
        {"dab", [](StencilProjectViewModel& vm) { vm.addMaskStroke(5.25, 6.5, 2, false); },
         [](StencilProjectViewModel& vm) {
             std::vector<stencil::MaskStroke> strokes = vm.maskStrokes();
             strokes.pop_back();
             vm.setMaskStrokes(std::move(strokes));
         },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.maskStrokes().size()); }},
        {"area edit", [](StencilProjectViewModel& vm) { vm.addBrushEdit({{4, 4}, {6, 6}}, 1, std::nullopt, std::nullopt); },
         [](StencilProjectViewModel& vm) { vm.undoLastAreaEdit(); },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.areaEdits().size()); }},
        {"bridge",
         [](StencilProjectViewModel& vm) {
             vm.setActiveLayerIndex(1);
             vm.addManualBridge({1, 1}, {vm.workWidth() - 2.0, vm.workHeight() - 2.0});
         },
         [](StencilProjectViewModel& vm) {
             vm.setActiveLayerIndex(1);
             vm.undoLastManualBridge();
         },
         placedBridgesOf},
        {"name",
         [](StencilProjectViewModel& vm) {
             for (const auto& layer : vm.layers()) {
                 const QString hex = QString::fromStdString(layer.color.hex());
                 if (!vm.layerNames().count(hex)) {
                     vm.setLayerName(QStringLiteral("Mein Rot"), hex);
                     return;
                 }
             }
         },
         [](StencilProjectViewModel& vm) {
             for (const auto& layer : vm.layers()) {
                 const QString hex = QString::fromStdString(layer.color.hex());
                 if (vm.layerNames().count(hex)) vm.setLayerName(QString(), hex);
             }
         },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.layerNames().size()); }},
    };
    std::vector<WholeFileCase> cases;
    for (const EditKind& kind : kinds) {
        cases.push_back({kind, Filled::values});
        cases.push_back({kind, Filled::bytes});
    }
    return cases;
}

class WholeFile : public FileLimitsTest, public ::testing::WithParamInterface<WholeFileCase> {
protected:
    void SetUp() override
    {
        FileLimitsTest::SetUp();
        loadPicture();
        // Every kind has a part in the file: the values and bytes are the sum of all of them.
        vm->setMaskStrokes(std::vector<stencil::MaskStroke>(5, stencil::MaskStroke(3.5, 4, 2, true)));
        vm->setAreaEdits(std::vector<stencil::AreaEdit>(3, cheapEdit()));
        vm->modifyLayers([](StencilProjectViewModel::LayerList& layers) {
            layers[0].manualBridges.assign(2, stencil::BridgeEnds{{2, 2}, {30.5, 3}});
        });
        vm->setLayerNames(carriedLayerNames(2));
        ASSERT_TRUE(viewmodeltest::settle(*vm));
    }

    // The lowered counts, with the file full at `figures`, or `short` of them.
    void fullAt(const stencil::ProjectFileFigures& figures, int64_t shortOf = 0)
    {
        stencil::ProjectFileLimits full = lowered;
        if (GetParam().filled == Filled::values) full.jsonValues = figures.values - shortOf;
        else full.fileBytes = figures.bytes - shortOf;
        limitTo(full);
    }

    QString refusal(const stencil::ProjectFileFigures& figures) const
    {
        return GetParam().filled == Filled::values
                   ? QStringLiteral("Das Projekt enthielte dann mehr als %1 Einträge").arg(figures.values)
                   : QStringLiteral("Die Projektdatei wäre dann größer als");
    }
};

// Whichever edits filled the file, every kind of edit that adds to it is refused then, and says so once for the run.
TEST_P(WholeFile, AnEditIsRefusedWhenTheWholeFileIsFull)
{
    const EditKind& kind = GetParam().kind;
    const stencil::ProjectFileFigures full = fileFigures(*vm);
    fullAt(full);
    const int64_t before = kind.count(*vm);
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    kind.edit(*vm);
    kind.edit(*vm);
    EXPECT_EQ(kind.count(*vm), before);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith(refusal(full))) << refused.at(0).at(0).toString().toStdString();
    EXPECT_FALSE(vm->canUndo()) << "a refused edit left an undo step";
    EXPECT_EQ(fileFigures(*vm), full);
}

// The edit that fills the file to its last value or byte is taken, saved, and opens again; with one value or byte
// less room it is refused, and so is the next after it.
TEST_P(WholeFile, TheEditThatFillsTheFileIsTakenSavedAndOpensAgain)
{
    const EditKind& kind = GetParam().kind;
    const stencil::ProjectFileFigures before = fileFigures(*vm);
    const int64_t count = kind.count(*vm);
    kind.edit(*vm);
    ASSERT_EQ(kind.count(*vm), count + 1);
    const stencil::ProjectFileFigures full = fileFigures(*vm);
    kind.undo(*vm);
    ASSERT_EQ(fileFigures(*vm), before);

    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    fullAt(full, 1);
    kind.edit(*vm);
    ASSERT_EQ(kind.count(*vm), count);
    ASSERT_EQ(refused.count(), 1) << "the edit was taken with one value or byte too few";
    fullAt(full);
    kind.edit(*vm);
    ASSERT_EQ(kind.count(*vm), count + 1);
    EXPECT_EQ(refused.count(), 1) << refused.value(1).value(0).toString().toStdString();
    ASSERT_TRUE(viewmodeltest::settle(*vm));
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("full.pellmor")));
    const auto saved = savedAtTheLimit(*vm, file);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    EXPECT_EQ(QFileInfo(file.toLocalFile()).size(), full.bytes);
    EXPECT_EQ(kind.count(*reopened(file)), count + 1);

    kind.edit(*vm);
    EXPECT_EQ(kind.count(*vm), count + 1);
    ASSERT_EQ(refused.count(), 2);
    EXPECT_TRUE(refused.at(1).at(0).toString().startsWith(refusal(full))) << refused.at(1).at(0).toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachKind, WholeFile, ::testing::ValuesIn(wholeFileCases()),
                         [](const ::testing::TestParamInfo<WholeFileCase>& info) {
                             QString name = QString::fromUtf8(info.param.kind.what);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString() + (info.param.filled == Filled::values ? "Values" : "Bytes");
                         });

// ---- Single edits ------------------------------------------------------------------------------------------

using FileLimitEdits = FileLimitsTest;

// A brush drag goes on making dabs past the limit: it is said once, not for each dab.
TEST_F(FileLimitEdits, TheMaskBrushSaysOnceThatItIsFull)
{
    loadPicture(QStringLiteral("dabs.png"));
    vm->setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(lowered.maskStrokes), stencil::MaskStroke(3, 4, 2, true)));
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    for (int i = 0; i < 20; ++i) vm->addMaskStroke(10 + i, 10, 2, true);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(int64_t(vm->maskStrokes().size()), lowered.maskStrokes);
    // Room again (the user cleared some), and full again: said again.
    std::vector<stencil::MaskStroke> fewer = vm->maskStrokes();
    fewer.pop_back();
    vm->setMaskStrokes(std::move(fewer));
    vm->addMaskStroke(1, 1, 2, true);
    vm->addMaskStroke(2, 1, 2, true);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(int64_t(vm->maskStrokes().size()), lowered.maskStrokes);
}

// The project opened again is another run: its first refused dab says so, though the one before said the same.
TEST_F(FileLimitEdits, AReopenedProjectSaysItsFirstRefusal)
{
    loadPicture(QStringLiteral("again.png"));
    vm->setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(lowered.maskStrokes), stencil::MaskStroke(3, 4, 2, true)));
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    vm->addMaskStroke(10, 10, 2, true);
    ASSERT_EQ(refused.count(), 1);
    ASSERT_TRUE(viewmodeltest::settle(*vm));
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("dabs.pellmor")));
    ASSERT_TRUE(savedAtTheLimit(*vm, file).written);

    QSignalSpy restored(vm.get(), &StencilProjectViewModel::projectRestored);
    ASSERT_TRUE(vm->openProject(file));
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, 60000));
    ASSERT_EQ(int64_t(vm->maskStrokes().size()), lowered.maskStrokes);
    vm->addMaskStroke(10, 10, 2, true);
    ASSERT_EQ(refused.count(), 2);
    EXPECT_EQ(refused.at(1).at(0).toString(), refused.at(0).at(0).toString());
}

// A recolour whose name would have to be copied (another layer keeps the old colour) when the names or the file
// are full: the layer takes its new colour, the name stays with the old one, and the user is told.
TEST_F(FileLimitEdits, ARecolourKeepsTheNameWithTheOldColourWhenNoNameIsFree)
{
    loadPicture(QStringLiteral("recolour.png"));
    const stencil::StencilColor shared = vm->layers()[0].color;
    vm->modifyLayers([&](StencilProjectViewModel::LayerList& layers) { layers[1].color = shared; });
    struct Case {
        const char* what;
        int64_t carried;  // names of other colours
        bool fileFull;
        const char* refusal;
    };
    const std::vector<Case> cases = {
        {"the names are full", lowered.layerNames - 1, false, "Der Name „Signalrot“ bleibt bei der bisherigen Farbe: Das Projekt hat bereits 8 Ebenennamen"},
        {"the file is full", 2, true, "Der Name „Signalrot“ bleibt bei der bisherigen Farbe: Die Projektdatei nähme ihn nicht mehr auf."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm->modifyLayers([&](StencilProjectViewModel::LayerList& layers) { layers[1].color = shared; });
        std::map<QString, QString> names = carriedLayerNames(c.carried);
        names[QString::fromStdString(shared.hex())] = QStringLiteral("Signalrot");
        vm->setLayerNames(names);
        if (c.fileFull) {
            stencil::ProjectFileLimits full = lowered;
            full.jsonValues = fileFigures(*vm).values;
            limitTo(full);
        }
        QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
        vm->updateLayerColor(1, 1, 2, 3);
        EXPECT_EQ(vm->layers()[1].color, stencil::StencilColor(3, 2, 1)) << "the recolour itself was refused";
        EXPECT_EQ(vm->layerNames(), names);
        ASSERT_EQ(refused.count(), 1);
        EXPECT_TRUE(refused.at(0).at(0).toString().startsWith(QString::fromUtf8(c.refusal)))
            << refused.at(0).at(0).toString().toStdString();
        limitTo(lowered);
    }
}

// The values of all area edits together fill the file before their count does: the brush stroke that would pass
// that limit is refused, the ones before it are kept. A stroke of more points than one edit may hold is refused by
// its own message.
TEST_F(FileLimitEdits, LongBrushStrokesStopWhereTheFileIsFull)
{
    loadPicture(QStringLiteral("long.png"));
    const int64_t pointsPerStroke = lowered.pointsPerAreaEdit / 2;
    std::vector<stencil::Point> stroke(size_t(pointsPerStroke), stencil::Point{5, 5});
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    ASSERT_EQ(vm->areaEdits().size(), 1u);
    const stencil::AreaEdit full = vm->areaEdits().front();
    vm->setAreaEdits({});
    // Room for five such strokes and a part of the sixth; far more than five edits may be made.
    stencil::ProjectFileLimits limits = lowered;
    limits.areaEdits = 1000;
    limits.jsonValues = fileFigures(*vm).values + 1 + 5 * stencil::figuresOf(full).values + pointsPerStroke;
    limitTo(limits);
    for (int i = 0; i < 5; ++i) vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(vm->areaEdits().size(), 5u);
    EXPECT_TRUE(refused.isEmpty());
    vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(vm->areaEdits().size(), 5u);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith(
        QStringLiteral("Das Projekt enthielte dann mehr als %1 Einträge").arg(limits.jsonValues)))
        << refused.at(0).at(0).toString().toStdString();
    vm->setAreaEdits({});
    vm->addBrushEdit(std::vector<stencil::Point>(size_t(pointsPerStroke + 1), stencil::Point{5, 5}), 1, std::nullopt,
                     std::nullopt);
    EXPECT_TRUE(vm->areaEdits().empty());
    ASSERT_EQ(refused.count(), 2);
    EXPECT_TRUE(refused.at(1).at(0).toString().startsWith(
        QStringLiteral("Der Pinselstrich hat mehr als %1 Punkte").arg(pointsPerStroke)))
        << refused.at(1).at(0).toString().toStdString();
}

// ---- Opening -----------------------------------------------------------------------------------------------

// A file as the program writes it, changed by `change` as another program (or an older version) might write it.
class FileLimitOpenings : public FileLimitsTest {
protected:
    QByteArray written(const std::function<void(nlohmann::json&)>& change)
    {
        const std::optional<QByteArray> bytes = vm->exportProjectDocument(vm->motifWidthMM(), std::nullopt, true);
        if (!bytes) return {};
        nlohmann::json document = json(*bytes);
        change(document);
        return QByteArray::fromStdString(document.dump());
    }

    // Opens `bytes` in a view model of its own: it, the refusals it said by the end of its restore, or why it did
    // not open; and the crash copies it found it could not write so far.
    struct Opened {
        std::unique_ptr<StencilProjectViewModel> vm;
        QStringList said;
        std::optional<QString> failure;
        std::shared_ptr<int> crashCopiesRefused = std::make_shared<int>(0);
    };
    Opened opened(const QByteArray& bytes, const QString& name)
    {
        Opened out;
        out.vm = std::make_unique<StencilProjectViewModel>(preferences);
        auto said = std::make_shared<QStringList>();
        auto restored = std::make_shared<bool>(false);
        QObject::connect(out.vm.get(), &StencilProjectViewModel::editRefused,
                         [said](const QString& message) { said->append(message); });
        QObject::connect(out.vm.get(), &StencilProjectViewModel::projectRestored, [restored] { *restored = true; });
        QObject::connect(out.vm.get(), &StencilProjectViewModel::autoSaveFailed,
                         [refused = out.crashCopiesRefused] { ++*refused; });
        out.failure = out.vm->loadProject(bytes, QUrl::fromLocalFile(path(name)));
        if (!out.failure) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return *restored; }, 60000));
        }
        out.said = *said;
        return out;
    }
};

// Bridges a file holds only as pairs (without layer states) open, and are saved again in both forms, and open
// again; a file with more of them than a project may hold is refused at opening, naming the limit the edits name.
TEST_F(FileLimitOpenings, BridgesStoredOnlyAsPairsOpenAndAreSavedAgain)
{
    loadPicture();
    const auto pairsOnly = [&](int64_t count) {
        vm->modifyLayers([&](StencilProjectViewModel::LayerList& layers) {
            layers[0].manualBridges.assign(size_t(count), stencil::BridgeEnds{{2, 2}, {30, 3}});
        });
        return written([](nlohmann::json& document) { document.erase("layerStates"); });
    };
    const Opened full = opened(pairsOnly(lowered.manualBridges), QStringLiteral("pairs.pellmor"));
    ASSERT_FALSE(full.failure) << full.failure->toStdString();
    EXPECT_EQ(placedBridgesOf(*full.vm), lowered.manualBridges);
    EXPECT_TRUE(full.said.isEmpty()) << full.said.join('\n').toStdString();
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("both.pellmor")));
    const auto saved = savedAtTheLimit(*full.vm, file);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    EXPECT_EQ(placedBridgesOf(*reopened(file)), lowered.manualBridges);

    const Opened past = opened(pairsOnly(lowered.manualBridges + 1), QStringLiteral("more.pellmor"));
    ASSERT_TRUE(past.failure);
    EXPECT_TRUE(past.failure->contains(QStringLiteral("mehr als %1 manuelle Stege").arg(lowered.manualBridges)))
        << past.failure->toStdString();
}

// A layer state names its colour, which layerNames does not: the opening enters the name, so it counts among the
// names. A file that is full with it opens and is saved again; one past the limit with it is refused at opening.
TEST_F(FileLimitOpenings, ANameOnlyALayerStateHoldsCountsAmongTheNames)
{
    loadPicture();
    const QString shown = QString::fromStdString(vm->layers()[0].color.hex());
    const auto namedOnlyInAState = [&](int64_t carried) {
        std::map<QString, QString> names = carriedLayerNames(carried);
        names[shown] = QStringLiteral("Signalrot");
        vm->setLayerNames(names);
        return written([&](nlohmann::json& document) { document["layerNames"].erase(shown.toStdString()); });
    };
    const Opened full = opened(namedOnlyInAState(lowered.layerNames - 1), QStringLiteral("names.pellmor"));
    ASSERT_FALSE(full.failure) << full.failure->toStdString();
    EXPECT_EQ(int64_t(full.vm->layerNames().size()), lowered.layerNames);
    EXPECT_EQ(full.vm->layerNames().at(shown), QStringLiteral("Signalrot"));
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("again.pellmor")));
    const auto saved = savedAtTheLimit(*full.vm, file);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    EXPECT_EQ(int64_t(reopened(file)->layerNames().size()), lowered.layerNames);

    const Opened past = opened(namedOnlyInAState(lowered.layerNames), QStringLiteral("more.pellmor"));
    ASSERT_TRUE(past.failure);
    EXPECT_TRUE(past.failure->contains(QStringLiteral("mehr als %1 Ebenennamen").arg(lowered.layerNames)))
        << past.failure->toStdString();
}

// A file the reader takes but a save of the opened project could not write (this one lacks the settings and layer
// states the program always writes, and is full to its last value): the opening says what keeps it from being
// saved and what to remove; the save and the crash copy say why they were not written. Once some is removed, it
// is saved.
TEST_F(FileLimitOpenings, AProjectASaveCouldNotWriteSaysSoAtOpening)
{
    loadPicture();
    vm->setMaskStrokes(std::vector<stencil::MaskStroke>(20, stencil::MaskStroke(3, 4, 2, true)));
    const QByteArray bytes = written([](nlohmann::json& document) {
        document.erase("settings");
        document.erase("layerStates");
    });
    stencil::ProjectFileLimits full = lowered;
    {
        const auto document = stencil::StencilProjectDocument::decode(std::string_view(bytes.constData(), bytes.size()));
        ASSERT_TRUE(document);
        full.jsonValues = stencil::countProjectFileValues(*document)->values;
    }
    limitTo(full);

    const Opened open = opened(bytes, QStringLiteral("foreign.pellmor"));
    ASSERT_FALSE(open.failure) << open.failure->toStdString();
    ASSERT_EQ(open.said.size(), 1) << open.said.join('\n').toStdString();
    EXPECT_TRUE(open.said.front().startsWith(QStringLiteral("Das Projekt enthält mehr als %1 Einträge").arg(full.jsonValues)))
        << open.said.front().toStdString();
    EXPECT_TRUE(open.said.front().contains(QStringLiteral("Entfernen Sie"))) << open.said.front().toStdString();
    // The crash copy the opening asks for is not written either, and says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return *open.crashCopiesRefused > 0; }, 30000)) << "the crash copy was refused silently";
    EXPECT_TRUE(open.vm->autoSaveError().contains(QStringLiteral("ließe sich nicht wieder öffnen")))
        << open.vm->autoSaveError().toStdString();

    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("saved.pellmor")));
    const auto refused = savedAtTheLimit(*open.vm, file);
    EXPECT_FALSE(refused.written);
    EXPECT_TRUE(refused.errorMessage.contains(QStringLiteral("ließe sich nicht wieder öffnen")))
        << refused.errorMessage.toStdString();
    open.vm->clearMaskStrokes();
    const auto saved = savedAtTheLimit(*open.vm, file);
    ASSERT_TRUE(saved.written) << saved.errorMessage.toStdString();
    EXPECT_TRUE(reopened(file)->maskStrokes().empty());
}

}  // namespace

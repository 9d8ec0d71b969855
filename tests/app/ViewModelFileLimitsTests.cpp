// What the program writes, it opens again: each count the project file reader limits is kept where the
// data is made (a dab of the mask brush, an area edit, a manual bridge, a layer name) with a message then,
// and a project past a limit all the same is neither saved nor kept in a crash copy as a file that would
// not open. Each case goes to its limit through the operations the window calls, is saved and opened again
// in a fresh view model; one step more is refused with a message and changes nothing.

#include "ProjectFileFixtures.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <cstdio>
#include <functional>

#include "StencilCore/model/ProjectFileDecoder.h"
#include "ViewModelTestSupport.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"

using namespace projectfiles;

namespace {

// Saves as the window does (on a pool thread, the event loop running) and waits for the end as long as a
// sanitized run on a busy machine takes to encode a project at a limit: the view model's own synchronous
// save gives up after its bound there, which would say nothing about the limits.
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
    if (!QTest::qWaitFor([&] { return outcome->has_value(); }, 600000)) {
        refused.errorMessage = QStringLiteral("the save did not end within ten minutes");
        return refused;
    }
    return **outcome;
}

// Carried names: of colours no layer has, as a project gathers them over many separations.
std::map<QString, QString> carriedLayerNames(int64_t count)
{
    std::map<QString, QString> names;
    for (int64_t i = 0; names.size() < size_t(count); ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06llX", static_cast<unsigned long long>(0x100000 + i));
        names[QString::fromLatin1(hex)] = QStringLiteral("Alt %1").arg(i);
    }
    return names;
}

// One count the reader limits: how a project is filled to one below it, the edit the window makes, and
// what the count is in a view model.
struct FileLimitCase {
    const char* what;
    int64_t limit;
    std::function<void(StencilProjectViewModel&, int64_t count)> fill;
    std::function<void(StencilProjectViewModel&)> edit;
    std::function<int64_t(const StencilProjectViewModel&)> count;
    const char* refusal;  // the start of the message a refused edit shows
};

void PrintTo(const FileLimitCase& c, std::ostream* out) { *out << c.what; }

int64_t placedBridgesOf(const StencilProjectViewModel& vm)
{
    int64_t placed = 0;
    for (const auto& layer : vm.layers()) placed += int64_t(layer.manualBridges.size());
    return placed;
}

std::vector<FileLimitCase> fileLimitCases()
{
    return {
        {"mask brush dabs", stencil::ProjectFileLimits::maskStrokes,
         [](StencilProjectViewModel& vm, int64_t count) {
             vm.setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(count), stencil::MaskStroke(3, 4, 2, true)));
         },
         [](StencilProjectViewModel& vm) { vm.addMaskStroke(5, 6, 2, false); },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.maskStrokes().size()); },
         "Die Hintergrundmaske hat bereits 200000 Pinselpunkte"},
        {"area edits", stencil::ProjectFileLimits::areaEdits,
         [](StencilProjectViewModel& vm, int64_t count) {
             // Brush edits without a colour: kept and written like any, cheap to replay on every opening.
             stencil::AreaEdit edit(0.5, 0.5, 0, 0, std::nullopt, std::string("brush"), std::vector<double>{0.5, 0.5},
                                    0.01);
             vm.setAreaEdits(std::vector<stencil::AreaEdit>(size_t(count), edit));
         },
         [](StencilProjectViewModel& vm) {
             vm.addBrushEdit({{4, 4}, {6, 6}}, 1, std::nullopt, std::nullopt);
         },
         [](const StencilProjectViewModel& vm) { return int64_t(vm.areaEdits().size()); },
         "Das Bild hat bereits 10000 Bereichsänderungen"},
        {"manual bridges", stencil::ProjectFileLimits::placedBridges,
         [](StencilProjectViewModel& vm, int64_t count) {
             vm.modifyLayers([&](StencilProjectViewModel::LayerList& layers) {
                 layers[0].manualBridges.assign(size_t(count), stencil::BridgeEnds{{2, 2}, {3, 3}});
             });
         },
         [](StencilProjectViewModel& vm) {
             vm.setActiveLayerIndex(1);
             vm.addManualBridge({1, 1}, {vm.workWidth() - 2.0, vm.workHeight() - 2.0});
         },
         placedBridgesOf, "Das Projekt hat bereits 50000 manuelle Stege"},
        {"layer names", stencil::ProjectFileLimits::layerNames,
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
         "Das Projekt hat bereits 10000 Ebenennamen"},
    };
}

class FileLimits : public ProjectFilesTest, public ::testing::WithParamInterface<FileLimitCase> {
protected:
    void SetUp() override
    {
        // The messages are checked in the words of the source language.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        ProjectFilesTest::SetUp();
        loadAndWait(savePicture(blockPicture(120, 90), QStringLiteral("limits.png")));
        ASSERT_GE(vm->layers().size(), 2u);
    }
    void TearDown() override
    {
        viewmodeltest::drainBackgroundWork();
        Preferences::shared().remove(appLanguageKey);
    }

    // Opens the file at `url` in a view model of its own and hands it over once restored.
    std::unique_ptr<StencilProjectViewModel> reopened(const QUrl& url)
    {
        auto fresh = std::make_unique<StencilProjectViewModel>(preferences);
        bool restored = false;
        QObject::connect(fresh.get(), &StencilProjectViewModel::projectRestored, [&] { restored = true; });
        QString failure;
        QObject::connect(fresh.get(), &StencilProjectViewModel::projectOpenFailed,
                         [&](const QString& message, const QString& details) { failure = message + ' ' + details; });
        EXPECT_TRUE(fresh->openProject(url));
        EXPECT_TRUE(QTest::qWaitFor([&] { return restored || !failure.isEmpty(); }, 600000));
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        return fresh;
    }
};

// Single edits at a limit, their messages in the source language.
class FileLimitEdits : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        ProjectFilesTest::SetUp();
    }
    void TearDown() override
    {
        viewmodeltest::drainBackgroundWork();
        Preferences::shared().remove(appLanguageKey);
    }
};

}  // namespace

TEST_P(FileLimits, TheLastEditUpToTheLimitIsTakenSavedAndOpensAgain)
{
    const FileLimitCase& c = GetParam();
    c.fill(*vm, c.limit - 1);
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    c.edit(*vm);
    ASSERT_EQ(c.count(*vm), c.limit);
    EXPECT_EQ(refused.count(), 0) << refused.value(0).value(0).toString().toStdString();
    ASSERT_TRUE(viewmodeltest::settle(*vm, 300000));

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
    ASSERT_TRUE(viewmodeltest::settle(*vm, 300000));
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    const int64_t layersRevision = vm->layersRevision();
    c.edit(*vm);
    c.edit(*vm);
    EXPECT_EQ(c.count(*vm), c.limit);
    EXPECT_EQ(vm->layersRevision(), layersRevision) << "a refused edit changed the layers";
    EXPECT_FALSE(vm->canUndo()) << "a refused edit left an undo step";
    ASSERT_GE(refused.count(), 1);
    const QString message = refused.at(0).at(0).toString();
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.refusal))) << message.toStdString();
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
    ASSERT_TRUE(viewmodeltest::settle(*vm, 300000));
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

INSTANTIATE_TEST_SUITE_P(EachCount, FileLimits, ::testing::ValuesIn(fileLimitCases()),
                         [](const ::testing::TestParamInfo<FileLimitCase>& info) {
                             QString name = QString::fromUtf8(info.param.what);
                             name.remove(QLatin1Char(' '));
                             return name.toStdString();
                         });

// A brush drag goes on making dabs past the limit: it is said once, not for each dab.
TEST_F(FileLimitEdits, TheMaskBrushSaysOnceThatItIsFull)
{
    loadAndWait(savePicture(blockPicture(120, 90), QStringLiteral("dabs.png")));
    vm->setMaskStrokes(std::vector<stencil::MaskStroke>(size_t(stencil::ProjectFileLimits::maskStrokes),
                                                        stencil::MaskStroke(3, 4, 2, true)));
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    for (int i = 0; i < 20; ++i) vm->addMaskStroke(10 + i, 10, 2, true);
    EXPECT_EQ(refused.count(), 1);
    EXPECT_EQ(int64_t(vm->maskStrokes().size()), stencil::ProjectFileLimits::maskStrokes);
    // Room again (the user cleared some), and full again: said again.
    std::vector<stencil::MaskStroke> fewer = vm->maskStrokes();
    fewer.pop_back();
    vm->setMaskStrokes(std::move(fewer));
    vm->addMaskStroke(1, 1, 2, true);
    vm->addMaskStroke(2, 1, 2, true);
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(int64_t(vm->maskStrokes().size()), stencil::ProjectFileLimits::maskStrokes);
}

// A recolour whose name would have to be copied (another layer keeps the old colour) when the names are full:
// the layer takes its new colour, the name stays with the old one, and the user is told.
TEST_F(FileLimitEdits, ARecolourKeepsTheNameWithTheOldColourWhenNoNameIsFree)
{
    loadAndWait(savePicture(blockPicture(120, 90), QStringLiteral("recolour.png")));
    ASSERT_GE(vm->layers().size(), 2u);
    const stencil::StencilColor shared = vm->layers()[0].color;
    vm->modifyLayers([&](StencilProjectViewModel::LayerList& layers) { layers[1].color = shared; });
    std::map<QString, QString> names = carriedLayerNames(stencil::ProjectFileLimits::layerNames - 1);
    names[QString::fromStdString(shared.hex())] = QStringLiteral("Signalrot");
    vm->setLayerNames(names);
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    vm->updateLayerColor(1, 1, 2, 3);
    EXPECT_EQ(vm->layers()[1].color, stencil::StencilColor(3, 2, 1)) << "the recolour itself was refused";
    EXPECT_EQ(vm->layerNames(), names);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith(QStringLiteral("Der Name „Signalrot“ bleibt")))
        << refused.at(0).at(0).toString().toStdString();
}

// The values of all area edits together fill the file before their count does: the brush stroke that would
// pass that limit is refused, the ones before it are kept and open again.
TEST_F(FileLimitEdits, LongBrushStrokesStopWhereTheFileIsFull)
{
    loadAndWait(savePicture(blockPicture(120, 90), QStringLiteral("long.png")));
    const int64_t pointsPerStroke = stencil::ProjectFileLimits::pointsPerAreaEdit / 2;
    std::vector<stencil::Point> stroke(size_t(pointsPerStroke), stencil::Point{5, 5});
    QSignalSpy refused(vm.get(), &StencilProjectViewModel::editRefused);
    // Eighteen full strokes made before; the nineteenth still fits, the twentieth no longer.
    vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    ASSERT_EQ(vm->areaEdits().size(), 1u);
    vm->setAreaEdits(std::vector<stencil::AreaEdit>(18, vm->areaEdits().front()));
    vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(vm->areaEdits().size(), 19u);
    EXPECT_TRUE(refused.isEmpty());
    vm->addBrushEdit(stroke, 1, std::nullopt, std::nullopt);
    EXPECT_EQ(vm->areaEdits().size(), 19u);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused.at(0).at(0).toString().startsWith(QStringLiteral("Das Projekt enthielte dann mehr als 4000000 Einträge")))
        << refused.at(0).at(0).toString().toStdString();
    // Too many points for any one edit: refused as well, by its own message.
    vm->setAreaEdits({});
    vm->addBrushEdit(std::vector<stencil::Point>(size_t(pointsPerStroke + 1), stencil::Point{5, 5}), 1, std::nullopt,
                     std::nullopt);
    EXPECT_TRUE(vm->areaEdits().empty());
    ASSERT_EQ(refused.count(), 2);
    EXPECT_TRUE(refused.at(1).at(0).toString().startsWith(QStringLiteral("Der Pinselstrich hat mehr als 100000 Punkte")))
        << refused.at(1).at(0).toString().toStdString();
}

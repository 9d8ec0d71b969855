// Whole working sessions on the real main window, driven through its controls; a failure names the step.
//   Picture to production bundle: open, change layer count, bleed and tracer, export the bundle, and every
//   cut file in it parses.
//   Project round trip: bridges, a new colour and a name, one undo, save, close, reopen in a new window.
//   Batch: three pictures give three bundles.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QColorDialog>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QXmlStreamReader>
#include <cmath>

#include "QuietWait.h"
#include "PickerDriver.h"
#include "kit/UniformMenuPicker.h"
#include "sidebar/HandoverExportBox.h"
#include "sidebar/ModalDialogDriver.h"
#include "sidebar/SidebarControlsView.h"
#include "window/LayerListView.h"
#include "window/LayerNameField.h"
#include "window/LayerRow.h"
#include "window/MainWindowFixture.h"
#include "window/PreviewCanvas.h"
#include "window/ViewMenuContent.h"

namespace {

constexpr int longWait = 120000;  // sanitizer builds separate slowly

// The program's dialogs replaced by answers the test gives; errors are collected, never shown.
struct DialogAnswers {
    QString saveLocation;
    QString openLocation;
    QString folder;
    QStringList pictures;
    QString picture;
    QStringList errors;

    // The hooks capture this object and read its fields only when the window asks, so a scenario
    // can set an answer at any time before the click that needs it. The object must therefore stay
    // in place for as long as a hook can be called.
    void install(MainWindow& window)
    {
        window.choosePictureFile = [this] { return picture; };
        SidebarHooks& hooks = window.sidebar()->hooks();
        hooks.chooseSaveLocation = [this](const QString&, const QString&) { return saveLocation; };
        hooks.chooseOpenLocation = [this](const QString&) { return openLocation; };
        hooks.chooseFolder = [this](const QString&) { return folder; };
        hooks.choosePictures = [this](const QString&) { return pictures; };
        hooks.showError = [this](const QString& message, const QString& details) {
            errors << message + QStringLiteral(": ") + details;
        };
    }
    std::string listed() const { return errors.join(QLatin1Char('\n')).toStdString(); }
};

// Waits until every queued separation has started and ended: the background work is done, the events it
// posted have run and none runs.
bool settled(MainWindow& window)
{
    return apptest::waitUntilQuiet(longWait, [&window] { return !window.projectVM().isComputing(); });
}

// Searches all levels below `root` for an object of this type and name. It gives null when there
// is none, so the tests assert the result before they use it.
template <class T>
T* findIn(QWidget& root, const char* name)
{
    return root.findChild<T*>(QString::fromUtf8(name));
}


// Index of the first entry of `picker` that is not the current choice; -1 when there is none.
int otherEntry(UniformMenuPicker* picker)
{
    // Lets a test change a setting without knowing its default. With the entries {true, false,
    // false} the result is 1, with {false, true} it is 0.
    const std::vector<bool> checked = picker->checkedEntries();
    for (size_t i = 0; i < checked.size(); ++i)
        if (!checked[i]) return int(i);
    return -1;
}

// Opens every section of the sidebar that is in the list (the headers are the user's way; the test opens
// them all at once through the panel).
void openAllSections(MainWindow& window)
{
    // The order matters: the first refresh brings the list of sections up to date before it is
    // read, the second applies the opened sections, and the events then lay out their controls.
    SidebarControlsView& sidebar = *window.sidebar();
    sidebar.refreshNow();
    // Kept in a variable because begin() and end() must belong to the same list. Two calls in the
    // next line could give iterators into two different temporaries.
    const QStringList ids = sidebar.shownSectionIds();
    sidebar.setOpenSections(QSet<QString>(ids.begin(), ids.end()));
    sidebar.refreshNow();
    QApplication::processEvents();
}

// Refreshes the sidebar before the search, so that the button found and its enabled state match
// the current project. It gives null when there is no button of that name.
QAbstractButton* button(MainWindow& window, const char* name)
{
    window.sidebar()->refreshNow();
    return findIn<QAbstractButton>(window, name);
}

// Every file below `folder` whose name ends in `suffix`.
QStringList filesBelow(const QString& folder, const QString& suffix)
{
    QStringList found;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString file = it.next();
        if (file.endsWith(suffix, Qt::CaseInsensitive)) found << file;
    }
    // A QDirIterator promises no order. Sorting keeps the failure messages the same from run to
    // run.
    found.sort();
    return found;
}

// A file that cannot be opened gives empty data. None of the three checks below accepts that, so
// an unreadable file counts as a broken one.
QByteArray contentOf(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Why a cut file does not parse; empty when it does.
QString svgProblem(const QString& file)
{
    const QByteArray data = contentOf(file);
    QXmlStreamReader xml(data);
    bool path = false;
    // Reads on to the end even after a path was found, since an error further down makes the file
    // unusable too. The reader also reports the end after an error, so a broken file cannot keep
    // the loop running.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("path")) path = true;
    }
    if (xml.hasError()) return QStringLiteral("XML error: ") + xml.errorString();
    return path ? QString() : QStringLiteral("no <path>");
}

QString dxfProblem(const QString& file)
{
    // Group codes may be right-aligned with spaces, as AutoCAD writes them.
    QList<QByteArray> lines = contentOf(file).split('\n');
    // Trimming also takes away the carriage return of Windows line ends. A start of "
    // 0\r\nSECTION\r\n" thus becomes "0" and "SECTION". Empty lines at the end are dropped, so
    // that the last entry is the last real one.
    for (QByteArray& line : lines) line = line.trimmed();
    while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // A DXF file is made of pairs of lines, a group code and its value, so it opens with 0/SECTION
    // and closes with 0/EOF. The size is checked first because the comparisons after it read the
    // first two and the last two lines.
    if (lines.size() < 4 || lines[0] != "0" || lines[1] != "SECTION") return QStringLiteral("does not start with 0/SECTION");
    if (lines.last() != "EOF" || lines[lines.size() - 2] != "0") return QStringLiteral("does not end with 0/EOF");
    return {};
}

// Looks at the header and the end marker, which a file cut short while it was written would lack.
// The objects in between are not read.
QString pdfProblem(const QString& file)
{
    const QByteArray data = contentOf(file);
    if (!data.startsWith("%PDF")) return QStringLiteral("does not start with %PDF");
    if (!data.contains("%%EOF")) return QStringLiteral("has no %%EOF");
    return {};
}

// Checks every SVG, DXF and PDF below `folder`; at least one of each must be there.
void expectParsingBundle(const QString& folder)
{
    // Each kind of file goes with its check. All checks have the same form and return an empty
    // text when nothing is wrong, so the loop treats them alike. The failures are EXPECTs: one bad
    // file does not hide the others.
    const std::pair<const char*, QString (*)(const QString&)> kinds[] = {
        {".svg", svgProblem}, {".dxf", dxfProblem}, {".pdf", pdfProblem}};
    for (const auto& [suffix, problem] : kinds) {
        const QStringList files = filesBelow(folder, QString::fromUtf8(suffix));
        EXPECT_FALSE(files.isEmpty()) << "no " << suffix << " file below " << folder.toStdString();
        for (const QString& file : files) {
            const QString why = problem(file);
            EXPECT_TRUE(why.isEmpty()) << file.toStdString() << ": " << why.toStdString();
        }
    }
}

// Answers the export check's question (it comes up when the check finds errors or warnings) with "export anyway".
class ExportAnywayAnswerer {
public:
    ExportAnywayAnswerer()
    {
        // A modal question runs an event loop of its own and can hold up the line that opened it.
        // The timer keeps ticking inside that loop, so the answer comes from there. It must be
        // running before the export is clicked.
        timer_.setInterval(20);
        // The connection belongs to the timer, and the timer is a member, so the function cannot
        // be called once this object is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Only the question with this name is answered. Another modal window stays open and
            // shows up as a failure of the step that waits.
            if (!question || question->objectName() != QLatin1String("preflightQuestion")) return;
            // Counts the ticks that found the question open.
            ++asked;
            if (auto* goOn = question->findChild<QPushButton*>(QStringLiteral("exportAnyway")))
                QTest::mouseClick(goOn, Qt::LeftButton);
        });
        timer_.start();
    }
    int asked = 0;

private:
    QTimer timer_;
};

// A picture of three colour fields in a layout that differs by `variant`.
QString writeVariant(const QTemporaryDir& folder, int variant)
{
    QImage picture(120, 80, QImage::Format_RGB32);
    picture.fill(QColor(220, 220, 210));
    QPainter painter(&picture);
    // Red moves right and blue moves down with the variant. For variant 2 red covers x 30 to 80,
    // and blue starts at y 40 and ends at 80, the lower edge of the picture. Blue is painted last
    // and hides red where they overlap, so background, red and blue all stay visible.
    painter.fillRect(10 + 10 * variant, 10, 50, 40, QColor(200, 30, 40));
    painter.fillRect(60, 30 + 5 * variant, 45, 40, QColor(20, 40, 180));
    // The painter has to be finished before the image is saved, since it may still be holding the
    // image open.
    painter.end();
    const QString path = folder.filePath(QStringLiteral("batch%1.png").arg(variant + 1));
    picture.save(path);
    return path;
}

LayerListView* layerList(MainWindow& window) { return findIn<LayerListView>(window, "layerList"); }

// What a reopened project must bring back, layer by layer.
struct LayerState {
    std::string hex;
    std::vector<stencil::BridgeEnds> bridges;
};

// Copies the values out of the layers, so the result stays as it was when the project changes
// afterwards or its window is destroyed.
std::vector<LayerState> layerStates(const StencilProjectViewModel& vm)
{
    std::vector<LayerState> states;
    for (const auto& layer : vm.layers()) states.push_back({layer.color.hex(), layer.manualBridges});
    return states;
}

// Coordinates may be rounded on their way through a project file, so two points within 0.01 on
// both axes count as the same.
bool near(const stencil::Point& a, const stencil::Point& b) { return std::abs(a.x - b.x) < 0.01 && std::abs(a.y - b.y) < 0.01; }

// Compares by position: layers in a different order or a bridge with its ends swapped count as
// different. The sizes are asserted before the loops because the indexes run over both lists.
void expectSameLayers(const std::vector<LayerState>& expected, const std::vector<LayerState>& actual)
{
    ASSERT_EQ(expected.size(), actual.size()) << "layer count";
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].hex, actual[i].hex) << "colour of layer " << i;
        ASSERT_EQ(expected[i].bridges.size(), actual[i].bridges.size()) << "bridges of layer " << i;
        for (size_t b = 0; b < expected[i].bridges.size(); ++b)
            EXPECT_TRUE(near(expected[i].bridges[b].first, actual[i].bridges[b].first) &&
                        near(expected[i].bridges[b].second, actual[i].bridges[b].second))
                << "bridge " << b << " of layer " << i;
    }
}

// Index of the layer whose colour is nearest to `target`.
int nearestLayer(const StencilProjectViewModel& vm, QColor target)
{
    // A separation need not reproduce a painted colour exactly, so the layer is found by the
    // smallest sum of the three channel differences. For a target of 240, 220, 30 a layer of 238,
    // 215, 35 is 2 + 5 + 5 = 12 away. The first layer wins a tie, and -1 comes back only when
    // there are no layers.
    int best = -1;
    int bestDistance = 1 << 30;
    for (size_t i = 0; i < vm.layers().size(); ++i) {
        const stencil::StencilColor c = vm.layers()[i].color;
        const int d = std::abs(c.r - target.red()) + std::abs(c.g - target.green()) + std::abs(c.b - target.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// A shown window whose dialogs answer what a scenario sets in `answers`, with every sidebar section open.
struct ScenarioWindow : MainWindowFixture {
    // The reference `window` hides the fixture's member of the same name, so the scenarios can
    // write `window.` directly. The answers are installed before anything is shown or clicked.
    ScenarioWindow() : window(*MainWindowFixture::window), vm(window.projectVM())
    {
        answers.install(window);
        show();
        openAllSections(window);
    }

    // Opens a picture made in code with the sidebar's picture button and waits for its layers.
    ::testing::AssertionResult openPictureWithButton()
    {
        // The answer is set before the click because the hook reads it during the click. Waiting
        // for layers works as a sign of success only in a window that has none yet. An
        // AssertionResult carries the reason for a failure into the test's ASSERT_TRUE.
        answers.picture = writePicture();
        QAbstractButton* load = button(window, "loadPicture");
        if (!load) return ::testing::AssertionFailure() << "no picture button";
        QTest::mouseClick(load, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return !vm.layers().empty(); }, longWait))
            return ::testing::AssertionFailure() << "no layers appeared";
        if (!settled(window)) return ::testing::AssertionFailure() << "the separation did not end";
        return ::testing::AssertionSuccess();
    }

    DialogAnswers answers;
    // The order of these members counts: `vm` is initialised from `window`, and members are
    // initialised in the order of their declaration.
    MainWindow& window;
    StencilProjectViewModel& vm;
};

}  // namespace

TEST(EndToEndScenario, PictureToProductionBundleWithChangedSettings)
{
    ScenarioWindow f;
    MainWindow& window = f.window;
    StencilProjectViewModel& vm = f.vm;
    DialogAnswers& answers = f.answers;

    {
        SCOPED_TRACE("step 1: open a picture with the sidebar's picture button");
        ASSERT_TRUE(f.openPictureWithButton());
        ASSERT_GE(vm.layers().size(), 2u);
        // Done again now that a picture is open, because the sidebar is asked anew which sections
        // it shows.
        openAllSections(window);
    }
    {
        SCOPED_TRACE("step 2: change the layer count");
        auto* layers = findIn<UniformMenuPicker>(window, "layerCountPicker");
        ASSERT_NE(layers, nullptr);
        // Always a count other than the current one, so that the step really changes something.
        // From 3 it goes to 4, which is entry 2; from any other count it goes to 3, which is entry
        // 1.
        const int wanted = vm.kLayers() == 3 ? 4 : 3;
        choosePickerEntry(layers, wanted - 2);  // the entries run from 2 layers up
        ASSERT_TRUE(settled(window));
        EXPECT_EQ(vm.kLayers(), wanted);
        EXPECT_FALSE(vm.layers().empty());
    }
    {
        SCOPED_TRACE("step 3: change the bleed");
        auto* bleed = findIn<UniformMenuPicker>(window, "bleedPicker");
        ASSERT_NE(bleed, nullptr);
        const int before = vm.bleedPx();
        const int entry = otherEntry(bleed);
        ASSERT_GE(entry, 0);
        choosePickerEntry(bleed, entry);
        ASSERT_TRUE(settled(window));
        EXPECT_NE(vm.bleedPx(), before);
        // The project has a new bleed by now; this checks that the picker's mark has moved to the
        // chosen entry as well.
        EXPECT_TRUE(bleed->checkedEntries().at(size_t(entry)));
    }
    {
        SCOPED_TRACE("step 4: change the tracer");
        // button() refreshes the sidebar itself, but findIn() does not, so the picker is brought
        // up to date here before it is looked up.
        window.sidebar()->refreshNow();
        auto* tracer = findIn<UniformMenuPicker>(window, "tracerPicker");
        ASSERT_NE(tracer, nullptr);
        const auto before = vm.selectedEngine();
        const int entry = otherEntry(tracer);
        ASSERT_GE(entry, 0);
        choosePickerEntry(tracer, entry);
        ASSERT_TRUE(settled(window));
        EXPECT_NE(vm.selectedEngine(), before);
        ASSERT_FALSE(vm.layers().empty());
    }
    {
        SCOPED_TRACE("step 5: export the production bundle");
        QTemporaryDir out;
        ASSERT_TRUE(out.isValid());
        answers.folder = out.path();
        auto* box = window.findChild<HandoverExportBox*>();
        ASSERT_NE(box, nullptr);
        QAbstractButton* bundle = button(window, "productionBundle");
        ASSERT_NE(bundle, nullptr);
        ASSERT_TRUE(bundle->isEnabled());
        ExportAnywayAnswerer anyway;
        QTest::mouseClick(bundle, Qt::LeftButton);
        // Two signs of a start, because a quick export can be over before the flag is looked at
        // for the first time. In that case the SVG files are already in the folder.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->isExportingBundle(); }, 5000) ||
                    !filesBelow(out.path(), QStringLiteral(".svg")).isEmpty())
            << "the export did not start";
        ASSERT_TRUE(QTest::qWaitFor([&] { return !box->isExportingBundle(); }, longWait));
        // Runs the events still waiting, so that an error reported at the end of the export is in
        // the list before it is checked.
        QApplication::processEvents();
        EXPECT_TRUE(answers.errors.isEmpty()) << answers.listed();
        expectParsingBundle(out.path());
    }
}

TEST(EndToEndScenario, BridgesColoursAndNamesSurviveSaveCloseAndReopen)
{
    QTemporaryDir projectFolder;
    ASSERT_TRUE(projectFolder.isValid());
    const QString projectPath = projectFolder.filePath(QStringLiteral("poster.pellmor"));
    // Declared outside the block below, since they have to outlive the first window: they are
    // compared with what the second one loads.
    std::vector<LayerState> expected;
    std::map<QString, QString> expectedNames;
    const QString name = QStringLiteral("Himmel");

    {
        ScenarioWindow f;
        MainWindow& window = f.window;
        StencilProjectViewModel& vm = f.vm;
        DialogAnswers& answers = f.answers;

        {
            SCOPED_TRACE("step 1: open a picture");
            ASSERT_TRUE(f.openPictureWithButton());
            ASSERT_GE(vm.layers().size(), 3u);
        }
        // The test gives positions in pixels of the picture, which is 120 wide, but the project
        // may work at another size. At a working width of 240 the scale is 2, and a bridge at y =
        // 25 lies at 50.
        const double scale = double(vm.workWidth()) / 120.0;
        const int yellow = nearestLayer(vm, QColor(240, 220, 30));
        const int blue = nearestLayer(vm, QColor(30, 60, 200));
        // The steps below put bridges on one layer and recolour the other. If both searches found
        // the same layer, the checks could not tell the two changes apart.
        ASSERT_NE(yellow, blue);
        {
            SCOPED_TRACE("step 2: make the yellow layer the active one by clicking its row");
            LayerListView* list = layerList(window);
            ASSERT_NE(list, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->layerRow(yellow) != nullptr; }, 5000));
            // Clicks a label in the row: a plain QLabel ignores mouse presses, and Qt passes an
            // ignored press on to the parent widget.
            auto* step = list->layerRow(yellow)->findChild<QLabel*>(QStringLiteral("layerStep"));
            ASSERT_NE(step, nullptr);
            QTest::mouseClick(step, Qt::LeftButton);
            QApplication::processEvents();
            ASSERT_EQ(vm.activeLayerIndex(), yellow);
        }
        const auto bridge = [&](double y) {
            // The bridge tool of the sidebar, then two clicks on the canvas where it shows the two ends.
            auto* tool = window.sidebar()->findChild<QAbstractButton*>(QStringLiteral("bridgeTool"));
            PreviewCanvas* canvas = window.previewCanvas();
            if (!tool || !canvas) return false;
            // The button toggles the tool, so it is clicked only while the tool is off. The second
            // check makes sure that the canvas clicks below really place a bridge.
            if (!window.state().bound.isBridgeToolActive()) QTest::mouseClick(tool, Qt::LeftButton);
            if (!window.state().bound.isBridgeToolActive()) return false;
            const QTransform toCanvas = canvas->workToCanvas();
            for (const QPointF work : {QPointF(40 * scale, y * scale), QPointF(80 * scale, y * scale)}) {
                // Half a pixel is added to aim at the middle of the working pixel instead of its
                // corner: at scale 1 and y = 25 the first click is mapped from (40.5, 25.5). This
                // keeps rounding to whole canvas pixels from landing in a neighbouring one.
                const QPoint at = toCanvas.map(work + QPointF(0.5, 0.5)).toPoint();
                // Right after a computation the spot of its overlay takes no edits for a moment (a click
                // aimed at its cancel button): a user's click there waits until the picture is ready.
                if (!QTest::qWaitFor([&] { return canvas->takesEditsAt(at); }, 5000)) return false;
                QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, at);
            }
            // Turns the tool off again, so the clicks of later steps find it off and the next call
            // can start the same way.
            QTest::mouseClick(tool, Qt::LeftButton);
            return settled(window);
        };
        {
            SCOPED_TRACE("step 3: place two manual bridges on the yellow layer");
            ASSERT_TRUE(bridge(25));
            ASSERT_TRUE(bridge(45));
            ASSERT_EQ(vm.layers()[size_t(yellow)].manualBridges.size(), 2u);
        }
        {
            SCOPED_TRACE("step 4: recolour the blue layer with its colour well");
            auto log = std::make_shared<ModalDialogLog>();
            // Prepared before the click, because the colour dialog can hold up the click until it
            // is closed. The log is shared with the answer that runs later, and it shows
            // afterwards whether the dialog came up.
            answerNextModal<QColorDialog>(
                [](QColorDialog* dialog) {
                    dialog->setCurrentColor(QColor(10, 120, 90));
                    dialog->accept();
                },
                log);
            QTest::mouseClick(layerList(window)->layerRow(blue)->colorWell(), Qt::LeftButton);
            ASSERT_TRUE(settled(window));
            ASSERT_EQ(log->shown, 1) << "the colour dialog did not come up";
            // The chosen colour 10, 120, 90 in hexadecimal: 10 is 0A, 120 is 78 and 90 is 5A.
            EXPECT_EQ(vm.layers()[size_t(blue)].color.hex(), "#0A785A");
        }
        {
            SCOPED_TRACE("step 5: rename the recoloured layer in its name field");
            // The row is looked up afresh instead of being kept from the step before, since the
            // list may have made new rows after the change of colour.
            ASSERT_TRUE(QTest::qWaitFor([&] { return layerList(window)->layerRow(blue) != nullptr; }, 5000));
            LayerNameField* field = layerList(window)->layerRow(blue)->nameField();
            QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
            QApplication::processEvents();
            // With everything selected, the typed name replaces the old text instead of being
            // added to it.
            field->selectAll();
            QTest::keyClicks(field, name);
            QTest::keyClick(field, Qt::Key_Return);
            QApplication::processEvents();
            // Names are stored under the colour of their layer, so the name has to stand under the
            // new colour, #0A785A.
            const QString hex = QString::fromStdString(vm.layers()[size_t(blue)].color.hex());
            ASSERT_EQ(vm.layerNames().count(hex), 1u) << "no name stored for " << hex.toStdString();
            EXPECT_EQ(vm.layerNames().at(hex), name);
        }
        {
            SCOPED_TRACE("step 6: a third bridge, taken back with the undo button");
            // Taken before the third bridge. The undo must lead back to exactly this state, with
            // the two bridges, the new colour and the name all kept, and the reopened project is
            // compared with it too.
            expected = layerStates(vm);
            expectedNames = vm.layerNames();
            ASSERT_TRUE(bridge(35));
            ASSERT_EQ(vm.layers()[size_t(yellow)].manualBridges.size(), 3u);
            auto* undo = findIn<QAbstractButton>(window, "undoButton");
            ASSERT_NE(undo, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }, 5000));
            QTest::mouseClick(undo, Qt::LeftButton);
            ASSERT_TRUE(settled(window));
            expectSameLayers(expected, layerStates(vm));
            EXPECT_EQ(vm.layerNames(), expectedNames);
        }
        {
            SCOPED_TRACE("step 7: save the project with the sidebar's save button");
            answers.saveLocation = projectPath;
            QAbstractButton* save = button(window, "saveProject");
            ASSERT_NE(save, nullptr);
            ASSERT_TRUE(save->isEnabled());
            QTest::mouseClick(save, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_TRUE(answers.errors.isEmpty()) << answers.listed();
            ASSERT_TRUE(QFile::exists(projectPath));
            // The next step depends on this: the window may close without a question only when
            // there are no unsaved changes.
            EXPECT_FALSE(vm.isDirty()) << "the saved project still counts as changed";
        }
        {
            SCOPED_TRACE("step 8: close the window; nothing is asked");
            // Set up before the window is closed, so that a question coming up against expectation
            // is counted.
            QuestionAnswerer answerer("cancel");
            window.closeWindowAction()->trigger();
            QApplication::processEvents();
            EXPECT_EQ(answerer.asked(), 0);
            EXPECT_FALSE(window.isVisible());
        }
    }

    SCOPED_TRACE("step 9: reopen the project in a new window");
    ScenarioWindow f;
    MainWindow& window = f.window;
    StencilProjectViewModel& vm = f.vm;
    f.answers.openLocation = projectPath;
    QAbstractButton* open = button(window, "openProject");
    ASSERT_NE(open, nullptr);
    // The saved layer states are laid over the new separation once it is done.
    QSignalSpy restored(&vm, &StencilProjectViewModel::projectRestored);
    // The spy above has to exist before this click, since it counts only signals sent after it was
    // made. Waiting for the separation alone would not do, because the saved states are applied
    // after it.
    QTest::mouseClick(open, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, longWait)) << "the project was not restored";
    ASSERT_TRUE(settled(window));
    EXPECT_TRUE(f.answers.errors.isEmpty()) << f.answers.listed();
    expectSameLayers(expected, layerStates(vm));
    EXPECT_EQ(vm.layerNames(), expectedNames);
    // The name shows in the reopened layer list as well.
    bool shown = false;
    for (int i = 0; i < int(vm.layers().size()); ++i)
        if (LayerRow* row = layerList(window)->layerRow(i); row && row->nameField()->text() == name) shown = true;
    EXPECT_TRUE(shown) << "the name is not in the layer list";
}

TEST(EndToEndScenario, BatchOfThreePicturesGivesThreeBundles)
{
    ScenarioWindow f;
    MainWindow& window = f.window;
    StencilProjectViewModel& vm = f.vm;
    DialogAnswers& answers = f.answers;

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    {
        SCOPED_TRACE("step 1: show the extras and pick three pictures for the batch");
        ViewMenuContent& view = *window.viewMenuContent();
        // Triggering the entry toggles it, so it is done only while the extras are off.
        if (!view.extras()->isChecked()) view.extras()->trigger();
        openAllSections(window);
        // The pictures go into the fixture's folder and the bundles into `out`, so that `out`
        // holds nothing but what the batch writes and its subfolders can be counted.
        for (int i = 0; i < 3; ++i) answers.pictures << writeVariant(f.folder, i);
        answers.folder = out.path();
        QAbstractButton* batch = button(window, "batchExport");
        ASSERT_NE(batch, nullptr);
        ASSERT_TRUE(batch->isEnabled());
        QTest::mouseClick(batch, Qt::LeftButton);
        // A batch that is already over by the first look is no longer running but has left a
        // status, so either one counts as started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vm.isBatchRunning() || vm.batchStatus().has_value(); }, 5000))
            << "the batch did not start";
    }
    {
        SCOPED_TRACE("step 2: the batch ends with three bundles");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isBatchRunning(); }, 3 * longWait));
        EXPECT_TRUE(vm.batchFailures().isEmpty()) << vm.batchFailures().join(QLatin1Char(',')).toStdString();
        // Only the folders directly below `out` count, one for each picture. Without
        // NoDotAndDotDot the entries "." and ".." would be counted too.
        const QStringList bundles = QDir(out.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(bundles.size(), 3) << bundles.join(QLatin1Char(',')).toStdString();
        for (const QString& bundle : bundles) {
            SCOPED_TRACE(bundle.toStdString());
            expectParsingBundle(QDir(out.path()).filePath(bundle));
        }
        // This window never opened a picture, so its project must still be empty after the batch
        // has separated three of them.
        EXPECT_TRUE(vm.layers().empty()) << "the batch touched the open project";
    }
    // The preferences are shared, so the entry for the sidebar extras is removed to keep it from
    // reaching a test that runs later.
    Preferences::shared().remove(QStringLiteral("showSidebarExtras"));
}

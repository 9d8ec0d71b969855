// Scenarios a user goes through on the real main window, step by step; a failure names the step that broke.
//   Language and unit: switching to English and inches leaves no German text and no millimetre length
//   anywhere on screen.
//   Quit with unsaved work: Ctrl+Q asks about the changes and "Abbrechen" keeps window, project and program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

#include "QuietWait.h"
#include "kit/LanguageService.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"
#include "window/ViewMenuContent.h"

namespace {

// The source and translation texts of one language table.
QList<std::pair<QString, QString>> readTable(const QString& language)
{
    QFile file(QStringLiteral(PELLMOR_SOURCE_DIR "/PellmorStudio/resources/translations/pellmor_%1.ts").arg(language));
    QList<std::pair<QString, QString>> entries;
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    QString source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        if (xml.name() == QLatin1String("translation")) entries.append({source, xml.readElementText()});
    }
    return entries;
}

QSet<QString> wordsOf(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}{4,}"));
    QSet<QString> words;
    for (auto it = word.globalMatch(text); it.hasNext();) words.insert(it.next().captured().toLower());
    return words;
}

// Tells German texts from English ones: a text is German when it is a German key whose English differs,
// or holds a word that only German texts use.
class GermanDetector {
public:
    GermanDetector()
    {
        QSet<QString> englishWords;
        for (const auto& [german, english] : readTable(QStringLiteral("en"))) {
            if (german != english) germanKeys_.insert(german);
            germanWords_.unite(wordsOf(german));
            englishWords.unite(wordsOf(english));
        }
        germanWords_.subtract(englishWords);
    }
    bool ready() const { return !germanKeys_.isEmpty() && !germanWords_.isEmpty(); }
    // Why `text` is German; empty when it is not.
    QString why(const QString& text) const
    {
        if (germanKeys_.contains(text)) return QStringLiteral("a German key");
        for (const QString& word : wordsOf(text))
            if (germanWords_.contains(word)) return QStringLiteral("the German word \"%1\"").arg(word);
        return {};
    }

private:
    QSet<QString> germanKeys_;
    QSet<QString> germanWords_;
};

// One text on screen and where it is.
struct ShownText {
    QString where;
    QString text;
};

void collectMenu(const QMenu* menu, const QString& path, QList<ShownText>& out)
{
    for (QAction* action : menu->actions()) {
        if (!action->isVisible() || action->isSeparator()) continue;
        const QString text = action->text().remove(QLatin1Char('&'));
        out.append({path + QStringLiteral(" › ") + text, text});
        if (action->menu()) collectMenu(action->menu(), path + QStringLiteral(" › ") + text, out);
    }
}

// Every text the user can see now: labels, buttons and the menus with their entries.
QList<ShownText> shownTexts(MainWindow& window)
{
    QList<ShownText> out;
    const auto add = [&out](QWidget* widget, QString text) {
        if (Qt::mightBeRichText(text)) text = QTextDocumentFragment::fromHtml(text).toPlainText();
        text = text.trimmed();
        if (text.isEmpty()) return;
        const QString name = widget->objectName().isEmpty() ? QString::fromUtf8(widget->metaObject()->className())
                                                            : widget->objectName();
        out.append({name, text});
    };
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible()) add(label, label->text());
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisible()) add(button, button->text().remove(QLatin1Char('&')));
    for (QAction* top : window.menuBar()->actions()) {
        const QString title = top->text().remove(QLatin1Char('&'));
        out.append({QStringLiteral("menu bar"), title});
        if (top->menu()) collectMenu(top->menu(), title, out);
    }
    return out;
}

QString listed(const QStringList& problems) { return problems.join(QStringLiteral("\n  ")); }

}  // namespace

TEST(EndToEnd, EnglishAndInchesLeaveNoGermanTextAndNoMillimetres)
{
    const GermanDetector german;
    ASSERT_TRUE(german.ready()) << "step 0: the language tables could not be read";
    const QRegularExpression millimetres(QStringLiteral("\\d\\s*mm\\b|\\bmm\\b|\\d\\s*mm[²/]"));
    const QRegularExpression inches(QStringLiteral("\\d\\s*in\\b|\\d\\s*in[²/]"));

    // Colour names come through the engine's name localizer, which the program installs at start.
    installEngineNameLocalizer();
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture()) << "step 1: the picture was not separated";
    // Every section the user can switch on, and every section open.
    ViewMenuContent& view = *f.window->viewMenuContent();
    for (QAction* section : {view.extras(), view.spray(), view.workshop()})
        if (!section->isChecked()) section->trigger();
    SidebarControlsView& sidebar = *f.window->sidebar();
    sidebar.refreshNow();
    const QStringList sections = sidebar.shownSectionIds();
    sidebar.setOpenSections(QSet<QString>(sections.begin(), sections.end()));
    sidebar.refreshNow();

    {
        SCOPED_TRACE("step 2: German and millimetres, as the program starts");
        int germanTexts = 0;
        int lengths = 0;
        // Parts of the window redraw on a deferred refresh: wait until the texts are on screen.
        // The assertions below report what is missing when the time runs out.
        static_cast<void>(QTest::qWaitFor([&] {
            germanTexts = 0;
            lengths = 0;
            for (const ShownText& shown : shownTexts(*f.window)) {
                if (!german.why(shown.text).isEmpty()) ++germanTexts;
                if (millimetres.match(shown.text).hasMatch()) ++lengths;
            }
            return germanTexts > 20 && lengths > 0;
        }, 10000));
        ASSERT_GT(germanTexts, 20) << "the walk finds too few texts to prove anything";
        ASSERT_GT(lengths, 0) << "no length in millimetres on screen";
    }

    view.english()->trigger();
    view.inches()->trigger();
    sidebar.refreshNow();

    SCOPED_TRACE("step 3: after View › English and View › in");
    EXPECT_TRUE(view.english()->isChecked());
    EXPECT_TRUE(view.inches()->isChecked());
    const QString profileName = appLanguageLocalizer(QString::fromStdString(sidebar.bound().selectedPreset().name));
    QStringList germanLeft;
    QStringList millimetresLeft;
    int inchLengths = 0;
    // The window's parts redraw on their own deferred refresh: wait until every text has followed the
    // language and the unit, or until the time is up and the leftovers are reported.
    static_cast<void>(QTest::qWaitFor([&] {
        germanLeft.clear();
        millimetresLeft.clear();
        inchLengths = 0;
        for (const ShownText& shown : shownTexts(*f.window)) {
            if (const QString why = german.why(shown.text); !why.isEmpty())
                germanLeft << QStringLiteral("%1: \"%2\" (%3)").arg(shown.where, shown.text, why);
            // The unit menu's own choice "mm" is no length, and a material profile's name (a film sold as
            // "0.125 mm") is a name, not a length the unit applies to.
            QString text = shown.text;
            text.remove(profileName);
            if (millimetres.match(text).hasMatch() && !shown.where.endsWith(QStringLiteral(" › mm")))
                millimetresLeft << QStringLiteral("%1: \"%2\"").arg(shown.where, shown.text);
            if (inches.match(shown.text).hasMatch()) ++inchLengths;
        }
        return germanLeft.isEmpty() && millimetresLeft.isEmpty() && inchLengths > 0;
    }, 10000));
    EXPECT_TRUE(germanLeft.isEmpty()) << "German texts left:\n  " << listed(germanLeft).toStdString();
    EXPECT_TRUE(millimetresLeft.isEmpty()) << "lengths in millimetres left:\n  " << listed(millimetresLeft).toStdString();
    EXPECT_GT(inchLengths, 0) << "no length in inches on screen";

    Preferences::shared().remove(QStringLiteral("unitInch"));
    for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt"})
        Preferences::shared().remove(QString::fromUtf8(key));
}

namespace {

// Notes whether the application was asked to end its event loop.
class QuitWatch : public QObject {
public:
    QuitWatch() { qApp->installEventFilter(this); }
    ~QuitWatch() override { qApp->removeEventFilter(this); }
    bool quitRequested = false;

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (target == qApp && event->type() == QEvent::Quit) {
            quitRequested = true;
            return true;  // the test goes on
        }
        return false;
    }
};

}  // namespace

TEST(EndToEnd, CtrlQWithUnsavedWorkAsksAndCancelKeepsEverything)
{
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture()) << "step 1: the picture was not separated";
    StencilProjectViewModel& vm = f.window->projectVM();
    vm.updateLayerColor(0, 10, 120, 200);
    vm.updateDirtyNow();
    ASSERT_TRUE(vm.isDirty()) << "step 2: the recoloured project is not marked as changed";
    const QUrl picture = vm.loadedImageURL();
    const int64_t revision = vm.layersRevision();
    const stencil::StencilColor colour = vm.layers().front().color;

    QuitWatch quit;
    QuestionAnswerer answerer("cancel");
    // The shortcut belongs to the active window: on a real display the window of an earlier step may
    // still hold the focus for a moment.
    f.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get())) << "the window never became active";
    QTest::keyClick(f.window.get(), Qt::Key_Q, Qt::ControlModifier);

    SCOPED_TRACE("step 3: Ctrl+Q, then \"Abbrechen\"");
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.asked() > 0; }, 10000)) << "the question did not appear";
    ASSERT_TRUE(apptest::waitUntilQuiet(30000, [] { return QApplication::activeModalWidget() == nullptr; }));
    ASSERT_EQ(answerer.asked(), 1) << "asked more than once";
    EXPECT_TRUE(answerer.texts().front().startsWith(QStringLiteral("Änderungen speichern?|")));
    EXPECT_FALSE(quit.quitRequested) << "the program ends although the user cancelled";
    EXPECT_TRUE(f.window->isVisible()) << "the window closed";
    EXPECT_TRUE(vm.isDirty()) << "the changes count as saved";
    EXPECT_EQ(vm.loadedImageURL(), picture);
    EXPECT_EQ(vm.layersRevision(), revision) << "the layers changed";
    EXPECT_EQ(vm.layers().front().color, colour) << "the recolouring was lost";
    EXPECT_TRUE(vm.currentProjectURL().isEmpty()) << "something was saved";
}

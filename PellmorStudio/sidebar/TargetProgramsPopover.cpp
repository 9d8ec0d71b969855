/*
 * Stores two program slots in the preferences and edits them in a small frameless window. The
 * preferences are the only state: an edit is written there at once, and their change signal leads
 * back to refresh, which copies the stored values into the widgets. Whether the window shows is
 * decided by a flag of the panel. Escape, a press elsewhere in the panel's window and a hide from
 * outside only change that flag, and the handler of its change signal does the showing and hiding.
 */
#include "sidebar/TargetProgramsPopover.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "kit/NameTrimming.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/PreExportGate.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"

namespace QuickLaunchPrograms {

namespace {
// Slot numbers other than 1 fall back to 2, so key(1, "Name") gives "quickApp1_Name" and key(7,
// "Path") gives "quickApp2_Path".
QString key(int slot, const char* field)
{
    return QStringLiteral("quickApp%1_%2").arg(slot == 1 ? 1 : 2).arg(QString::fromLatin1(field));
}
}  // namespace

QString nameKey(int slot) { return key(slot, "Name"); }
QString pathKey(int slot) { return key(slot, "Path"); }
QString formatKey(int slot) { return key(slot, "Format"); }

QString defaultName(int slot)
{
    return slot == 1 ? QStringLiteral("LightBurn") : QStringLiteral("Silhouette Studio");
}

QString defaultFormat(int slot) { return slot == 1 ? QStringLiteral("DXF") : QStringLiteral("SVG"); }

QString name(int slot) { return Preferences::shared().stringValue(nameKey(slot), defaultName(slot)); }
QString path(int slot) { return Preferences::shared().stringValue(pathKey(slot), QString()); }

QString format(int slot)
{
    const QString stored = Preferences::shared().stringValue(formatKey(slot), defaultFormat(slot));
    // The match is exact and case-sensitive: a stored "dxf" in slot 2 reads as SVG. The stored
    // value itself is not corrected.
    return stored == QLatin1String("DXF") || stored == QLatin1String("SVG") ? stored : defaultFormat(slot);
}

void setName(int slot, const QString& name) { Preferences::shared().setValue(nameKey(slot), name); }
void setPath(int slot, const QString& path) { Preferences::shared().setValue(pathKey(slot), path); }
void setFormat(int slot, const QString& format) { Preferences::shared().setValue(formatKey(slot), format); }

QString title(int slot)
{
    const QString stored = name(slot);
    // The trimming only serves the test. A name such as " Laser " is returned with its blanks,
    // while a field holding blanks alone gets the numbered title.
    if (!trimmedBlanksAndTabs(stored).isEmpty()) return stored;
    return slot == 1 ? loc("Ziel-App 1") : loc("Ziel-App 2");
}

bool isLaunchable(const QString& path)
{
    const QFileInfo file(path);
    // Folders usually carry the executable bit too, so they have to be ruled out before that bit
    // is asked for.
    if (!file.isFile()) return false;
    // A desktop entry needs no executable bit. Only the part after the last dot counts, in either
    // case: "tool.DESKTOP" passes, "tool.desktop.bak" does not unless it is executable.
    return file.isExecutable() || file.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

}  // namespace QuickLaunchPrograms

namespace qlp = QuickLaunchPrograms;

// The panel is the parent, so Qt deletes the popover with it. The Tool flag still makes it a
// window of its own, which the window() comparisons in eventFilter depend on.
TargetProgramsPopover::TargetProgramsPopover(SidebarControlsView& panel, QWidget* anchor)
    : QFrame(&panel, Qt::Tool | Qt::FramelessWindowHint), panel_(panel), anchor_(anchor)
{
    setObjectName(QStringLiteral("targetProgramsPopover"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, panelBackground());
    setPalette(look);
    setFixedWidth(360);
    // Set here so that a caller can replace it once the popover is built; chooseTargetApp looks it
    // up at each click.
    chooseProgram = [this](int slot) { return defaultChooser(slot); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    auto* symbol = new QLabel(this);
    symbol->setPixmap(sidebarSymbol(QStringLiteral("slider.horizontal.2.square"), sidebarPrimaryTextColor(), 15, this));
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("popoverTitle"));
    title_->setFont(sidebarFont(13, QFont::DemiBold));
    titleRow->addWidget(symbol);
    titleRow->addWidget(title_);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    intro_ = new QLabel(this);
    intro_->setFont(sidebarFont(11));
    intro_->setWordWrap(true);
    setSecondaryText(intro_);
    column->addWidget(intro_);

    const auto divider = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        return line;
    };
    column->addWidget(divider());
    // buildSlot fills the pointers of the row it is given. Both rows must be built before the
    // first refresh, which uses them without a null check.
    column->addWidget(buildSlot(1, slot1_));
    column->addWidget(divider());
    column->addWidget(buildSlot(2, slot2_));

    // Rounded, bordered text fields, visible on the dark panel.
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(mid); border-radius: 5px; padding: 2px 5px;"
                                 " background: palette(base); }"
                                 "QLineEdit:focus { border-color: palette(highlight); }"));

    connect(&panel_, &SidebarControlsView::showSettingsPopoverChanged, this, [this](bool show) {
        // Stops when the window is already in the wanted state, for example when it was hidden
        // from outside and hideEvent then cleared the flag.
        if (show == isVisible()) return;
        if (show) {
            // The order matters: the texts decide the size, and the size decides the position.
            refresh();
            adjustSize();
            placeNearAnchor();
            QFrame::show();
            raise();
            // Without the activation, key presses such as Escape would keep going to the window
            // that was active before.
            activateWindow();
        } else {
            hide();
        }
    });
    connect(&Preferences::shared(), &Preferences::changed, this, [this] { refresh(); });
    // Installed on the application, the filter sees events meant for other widgets as well, which
    // a press outside the popover needs. eventFilter therefore has to sort out the ones that
    // matter.
    qApp->installEventFilter(this);
    refresh();
}

TargetProgramsPopover::~TargetProgramsPopover() { qApp->removeEventFilter(this); }

// Creates the widgets of one slot and leaves their pointers in the row for refresh. The slot
// number ends the object names, as in "appName1" or "chooseApp2". The connections capture the
// number by value, because they run long after this call has returned.
QWidget* TargetProgramsPopover::buildSlot(int slot, SlotRow& row)
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QString suffix = QString::number(slot);

    row.heading = new QLabel(block);
    row.heading->setFont(sidebarFont(11, QFont::Bold));
    column->addWidget(row.heading);

    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    row.name = new QLineEdit(block);
    row.name->setObjectName(QStringLiteral("appName") + suffix);
    row.format = new SegmentedChoice(90, block);
    row.format->setObjectName(QStringLiteral("appFormat") + suffix);
    nameRow->addWidget(row.name, 1);
    nameRow->addWidget(row.format);
    column->addLayout(nameRow);

    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(8);
    row.path = new QLineEdit(block);
    row.path->setObjectName(QStringLiteral("appPath") + suffix);
    row.path->setFont(kitFont(QFontDatabase::systemFont(QFontDatabase::FixedFont), 10));
    row.choose = new SectionButton(QString(), SectionButton::Kind::standard, block);
    row.choose->setObjectName(QStringLiteral("chooseApp") + suffix);
    row.choose->setFont(sidebarFont(10));
    row.choose->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    pathRow->addWidget(row.path, 1);
    pathRow->addWidget(row.choose);
    column->addLayout(pathRow);

    // Every keystroke is stored, so the buttons' titles and hints follow the typing.
    connect(row.name, &QLineEdit::textEdited, this, [slot](const QString& text) { qlp::setName(slot, text); });
    // textEdited fires for the user's typing but not for setText, so the values refresh puts into
    // the fields are not written back to the preferences.
    connect(row.path, &QLineEdit::textEdited, this, [slot](const QString& text) { qlp::setPath(slot, text); });
    connect(row.format, &SegmentedChoice::valueChosen, this,
            [slot](const QVariant& value) { qlp::setFormat(slot, value.toString()); });
    connect(row.choose, &SectionButton::clicked, this, [this, slot] { chooseTargetApp(slot); });
    return block;
}

void TargetProgramsPopover::refresh()
{
    title_->setText(loc("Eigene Zielprogramme"));
    intro_->setText(loc("Lege fest, welche Programme über die Schnellstart-Tasten mit der aktuellen Ebene versorgt "
                        "werden."));
    // Only empty fields show the placeholders, so they can be set on every pass without touching
    // what the user typed.
    for (int slot : {1, 2}) {
        SlotRow& row = slot == 1 ? slot1_ : slot2_;
        row.heading->setText(slot == 1 ? loc("Schnellstart Taste 1:") : loc("Schnellstart Taste 2:"));
        row.name->setPlaceholderText(slot == 1 ? loc("Tastenbeschriftung (z.B. Laser)")
                                               : loc("Tastenbeschriftung (z.B. Plotter)"));
        row.path->setPlaceholderText(loc("Pfad zur App"));
        row.choose->setText(loc("Wählen..."));
        // The button has a fixed size policy and follows its size hint. A change of language
        // alters the width of the text, so the layout has to ask again.
        row.choose->updateGeometry();
        // Writing an equal text would move the cursor of the field being typed in.
        if (row.name->text() != qlp::name(slot)) row.name->setText(qlp::name(slot));
        if (row.path->text() != qlp::path(slot)) row.path->setText(qlp::path(slot));
        // The tooltip gives the whole path where the field is too narrow for it.
        row.path->setToolTip(row.path->text());
        // The selected option comes from format(), so an unknown stored value shows as the slot's
        // default.
        row.format->setOptions({{QStringLiteral("DXF"), QStringLiteral("DXF")}, {QStringLiteral("SVG"), QStringLiteral("SVG")}},
                               qlp::format(slot));
    }
}

QString TargetProgramsPopover::defaultChooser(int)
{
    // Folders that do not exist are left out. The order counts, because the first one left becomes
    // the starting folder: without ~/Applications the dialog opens in /opt.
    QStringList places;
    for (const QString& place : {QDir::home().filePath(QStringLiteral("Applications")), QStringLiteral("/opt"),
                                 QStringLiteral("/usr/bin")})
        if (QFileInfo(place).isDir()) places << place;
    QFileDialog dialog(window(), loc("Zielprogramm wählen"));
    dialog.setObjectName(QStringLiteral("chooseTargetProgram"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, loc("Als Ziel wählen"));
    // The filter lets every file through, since Linux programs have no common ending. Whether the
    // choice can be started is checked in chooseTargetApp.
    dialog.setNameFilter(loc("Programme, AppImages und .desktop-Dateien") + QStringLiteral(" (*)"));
    if (!places.isEmpty()) dialog.setDirectory(places.front());
    QList<QUrl> sidebar;
    for (const QString& place : places) sidebar << QUrl::fromLocalFile(place);
    dialog.setSidebarUrls(sidebar);
    // exec() waits in its own event loop until the dialog closes. A cancel and an empty selection
    // both come back as an empty string, which the caller takes as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

void TargetProgramsPopover::chooseTargetApp(int slot)
{
    // An emptied std::function would throw when called, so a missing chooser ends the call here.
    if (!chooseProgram) return;
    const QString chosen = chooseProgram(slot);
    if (chosen.isEmpty()) return;
    const QFileInfo file(chosen);
    // The check comes before anything is stored, so a refused file leaves the slot's name and path
    // as they were.
    if (!qlp::isLaunchable(chosen)) {
        showExportError(panel_, this, loc("Dieses Programm kann nicht gestartet werden"),
                        locf("„%@“ ist weder ausführbar noch eine .desktop-Datei.", {file.fileName()}));
        return;
    }
    // Only the last ending is dropped: "Tool-1.2.AppImage" becomes "Tool-1.2", where baseName()
    // would stop at "Tool-1".
    qlp::setName(slot, file.completeBaseName());
    qlp::setPath(slot, file.absoluteFilePath());
}

void TargetProgramsPopover::placeNearAnchor()
{
    // Above the gear when there is room (the box sits at the bottom of the window), else below it.
    const QPoint anchorTop = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, 0));
    const QPoint anchorBottom = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height()));
    // The available geometry leaves out task bars and docks. The fixed rectangle stands in when
    // the anchor has no screen.
    QRect area = anchor_->screen() ? anchor_->screen()->availableGeometry() : QRect(0, 0, 4000, 4000);
    const QSize size = sizeHint().expandedTo(QSize(360, 0));
    int x = anchorTop.x() - size.width() / 2;
    int y = anchorTop.y() - size.height() - 6;
    // With the screen's top at 0 and a height of 300, an anchor top at 900 gives 594 and stays
    // above. An anchor from 200 to 224 would give -106, so the box goes below it to 230.
    if (y < area.top()) y = anchorBottom.y() + 6;
    // std::clamp needs a lower bound that does not exceed the upper one. When the popover is
    // larger than the screen area, the inner max keeps that true and pins it to the left edge, and
    // likewise to the top edge below.
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() - size.height()));
    move(x, y);
}

void TargetProgramsPopover::setShown(bool shown)
{
    // Changes the flag only; the window follows through the panel's signal. Skipping an equal
    // value keeps the hide, hideEvent and setShown chain from going round again.
    if (panel_.showSettingsPopover() != shown) panel_.setShowSettingsPopover(shown);
}

bool TargetProgramsPopover::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere else in the panel's window closes the popover; the gear toggles it itself, and a
    // dialog opened from the popover (the program chooser, a message) leaves it open.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // The gear is left out because a press that closed the popover would be followed by a
        // click that toggles the flag back on. Objects that are not widgets, such as the native
        // window objects Qt delivers to first, become null in the cast.
        if (widget && widget->window() != this && widget != anchor_ && !anchor_->isAncestorOf(widget) &&
            widget->window() == panel_.window())
            setShown(false);
    }
    // The press is not swallowed, so the control under the mouse still reacts to it.
    return QFrame::eventFilter(watched, event);
}

void TargetProgramsPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Covers hides that did not start at the flag. Without this the flag would stay set, and the
    // next gear press would only clear it instead of opening the popover.
    setShown(false);
}

void TargetProgramsPopover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        setShown(false);
        return;
    }
    QFrame::keyPressEvent(event);
}

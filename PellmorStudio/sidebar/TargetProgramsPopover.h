#pragma once
// The two quick-launch programs of the hand-over box (label, file format and program, kept in the
// preferences and written on every edit) and the small popover in which the user sets them.

#include <QFrame>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class SectionButton;
class SegmentedChoice;
class SidebarControlsView;

// The stored settings of the quick-launch slots. Slot 1 is the first button; any other number means slot 2.
namespace QuickLaunchPrograms {

QString nameKey(int slot);    // "quickApp1_Name", "quickApp2_Name"
QString pathKey(int slot);    // "quickApp1_Path", "quickApp2_Path"
QString formatKey(int slot);  // "quickApp1_Format", "quickApp2_Format"

// Slot 1: "LightBurn", DXF; slot 2: "Silhouette Studio", SVG. No program path: the file then opens in the
// desktop's default application for its type.
QString defaultName(int slot);
QString defaultFormat(int slot);

QString name(int slot);
QString path(int slot);
// "DXF" or "SVG"; anything else stored reads as the slot's default.
QString format(int slot);
void setName(int slot, const QString& name);
void setPath(int slot, const QString& path);
void setFormat(int slot, const QString& format);

// The button title: the stored name as it is when it holds more than blanks and tabs, else "Ziel-App n".
QString title(int slot);

// Whether `path` names something the launcher can start: an executable file (AppImages included) or a
// .desktop entry.
bool isLaunchable(const QString& path);

}  // namespace QuickLaunchPrograms

class TargetProgramsPopover final : public QFrame {
    Q_OBJECT
public:
    // Lives beside the panel's window; shows and hides with the panel's popover flag. `anchor` is the gear
    // button it opens from (a click on it is left to the gear, which toggles the flag).
    TargetProgramsPopover(SidebarControlsView& panel, QWidget* anchor);
    ~TargetProgramsPopover() override;

    // Asks for the program of `slot`; an empty answer means cancelled. Replaceable so that tests run
    // without the file dialog. The default dialog starts in ~/Applications, /opt or /usr/bin.
    std::function<QString(int slot)> chooseProgram;

    // Lets the user choose the program of `slot`: its name becomes the file's base name and its path the
    // file's path; the format stays. A cancel changes nothing; a file that cannot be started is refused
    // with a message.
    void chooseTargetApp(int slot);

    // Re-reads the stored values and the texts (fields being typed in keep their cursor).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct SlotRow {
        QLabel* heading = nullptr;
        QLineEdit* name = nullptr;
        SegmentedChoice* format = nullptr;
        QLineEdit* path = nullptr;
        SectionButton* choose = nullptr;
    };
    QWidget* buildSlot(int slot, SlotRow& row);
    void placeNearAnchor();
    void setShown(bool shown);
    QString defaultChooser(int slot);

    SidebarControlsView& panel_;
    QWidget* anchor_;
    QLabel* title_ = nullptr;
    QLabel* intro_ = nullptr;
    SlotRow slot1_;
    SlotRow slot2_;
};

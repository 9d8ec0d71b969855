#pragma once
// The strip between the preview options bar and the preview: undo and redo of layer edits, the switches of
// the preview aids (format frame, before/after, rulers, thin webs), the two picture tools that act on
// clicks in the canvas (pipette, picture editing) with the area-edit tools, and a place for the
// cut-simulation and mask-brush controls. It keeps no state of its own: every control writes the window
// state or calls the view model. It also keeps the canvas tools exclusive: turning the pipette, the
// picture editing or a mask-brush mode on turns the other tools off.
//
// The strip wraps onto a second line (and the area-edit tools onto further ones) when the centre column
// is too narrow for everything in one line.

#include <QWidget>
#include <functional>

class AreaEditTools;
class ContentViewState;
class FlowLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QShortcut;
class QSlider;
class SectionButton;
class StencilProjectViewModel;

class EditToolbar final : public QWidget {
    Q_OBJECT
public:
    // `onTriggerRecalculate` separates the work image again (after the area edits were rebuilt).
    EditToolbar(StencilProjectViewModel& projectVM, ContentViewState& state,
                std::function<void()> onTriggerRecalculate, QWidget* parent = nullptr);

    // Puts the cut-simulation and mask-brush controls at the end of the strip (the strip takes them);
    // nullptr empties the place.
    void setMaskBrushAndCutControls(QWidget* controls);
    QWidget* maskBrushAndCutControls() const { return maskControls_; }

    // Re-reads the state and the texts.
    void refresh();

    // The controls, for tests.
    SectionButton* undoButton() const { return undo_; }
    SectionButton* redoButton() const { return redo_; }
    SectionButton* formatSwitch() const { return format_; }
    SectionButton* compareSwitch() const { return compare_; }
    SectionButton* rulersSwitch() const { return rulers_; }
    QCheckBox* rulersWithFrameCheck() const { return rulersWithFrame_; }
    SectionButton* thinWarningSwitch() const { return thinWarning_; }
    QSlider* thinSlider() const { return thinSlider_; }
    QLabel* thinValue() const { return thinValue_; }
    SectionButton* pipetteSwitch() const { return pipette_; }
    SectionButton* areaToolSwitch() const { return areaTool_; }
    AreaEditTools* areaEditTools() const { return areaTools_; }
    QShortcut* undoShortcut() const { return undoShortcut_; }
    QShortcut* redoShortcut() const { return redoShortcut_; }

private:
    void connectReactions();

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;

    FlowLayout* flow_;
    SectionButton* undo_;
    SectionButton* redo_;
    QFrame* divider_;
    SectionButton* format_;
    SectionButton* compare_;
    SectionButton* rulers_;
    QCheckBox* rulersWithFrame_;
    SectionButton* thinWarning_;
    QWidget* thinRow_;
    QSlider* thinSlider_;
    QLabel* thinValue_;
    SectionButton* pipette_;
    SectionButton* areaTool_;
    AreaEditTools* areaTools_;
    QWidget* maskControls_ = nullptr;
    QShortcut* undoShortcut_;
    QShortcut* redoShortcut_;

    // The values the tool reactions compare with, so that each runs on a real change only.
    struct WatchedTools {
        bool pipette = false;
        bool areaTool = false;
        int maskBrushMode = 0;
    };
    WatchedTools watched_;
    bool refreshing_ = false;
};

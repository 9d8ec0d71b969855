#pragma once
// The last two places of the edit toolbar: the button that plays (and stops) the animated cut of the active
// layer, and, while background removal is on, the mask brush: its mode ("Aus", "+ Motiv", "− Hintergrund"),
// its size and the reset of the painted strokes. The strokes themselves are painted in the preview.
//
// Keeps no state of its own beyond the run number of the cut simulation: everything lives in the window
// state and the view model.

#include <QDateTime>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

class ContentViewState;
class QLabel;
class QSlider;
class SectionButton;
class StencilProjectViewModel;

class MaskBrushAndCutControls final : public QWidget {
    Q_OBJECT
public:
    // A run of the cut simulation ends this long after its start: the animation and one second more.
    static constexpr int cutSimulationEndMs = 9000;
    // Mask-brush radius in work pixels.
    static constexpr double minRadius = 4;
    static constexpr double maxRadius = 40;

    MaskBrushAndCutControls(StencilProjectViewModel& projectVM, ContentViewState& state, QWidget* parent = nullptr);

    // Separates the current work image again (the window's recompute command). Unset: nothing.
    std::function<void()> triggerRecalculate;
    // The clock of the cut simulation and the delayed step that ends a run; replaceable so tests need not
    // wait. Defaults: the system clock and a single-shot timer on this widget.
    std::function<QDateTime()> now;
    std::function<void(int delayMs, std::function<void()> step)> schedule;

    // Starts a run when none is running, else stops it.
    void toggleCutSimulation();

    SectionButton* cutSimulationButton() const { return cutButton_; }
    QWidget* maskGroup() const { return maskGroup_; }
    // The mode buttons in the order of their values 0, 1, 2.
    SectionButton* modeButton(int mode) const { return modeButtons_.at(size_t(mode)); }
    QWidget* sizeGroup() const { return sizeGroup_; }
    QSlider* radiusSlider() const { return radiusSlider_; }
    SectionButton* resetButton() const { return resetButton_; }

    // Re-reads the state and the texts.
    void refresh();

private:
    void onModeChanged();

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    SectionButton* cutButton_;
    QWidget* maskGroup_;
    QLabel* maskTitle_;
    std::array<SectionButton*, 3> modeButtons_{};
    QWidget* sizeGroup_;
    QLabel* sizeTitle_;
    QSlider* radiusSlider_;
    SectionButton* resetButton_;
    // Counts the starts, so the end of an old run cannot end a newer one.
    uint64_t runId_ = 0;
    int seenMode_;
    bool refreshing_ = false;
};

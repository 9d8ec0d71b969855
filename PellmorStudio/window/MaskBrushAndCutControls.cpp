/*
 * Builds the toolbar strip that starts the cut animation and sets the mask brush, and keeps it in
 * step with the project and the view state. Clicks write to the state or the project and do not
 * set the other controls directly; the signals of both lead back to refresh, which sets texts,
 * visibility and values anew. The flag refreshing_ keeps those settings from being taken for
 * input. onModeChanged runs beside refresh and switches the other canvas tools off when a brush
 * mode is chosen.
 */
#include "window/MaskBrushAndCutControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ContentViewState.h"
#include "window/FlowLayout.h"

namespace {
// The radius slider works in hundredths of a pixel, so any radius in the range can be chosen.
constexpr int sliderScale = 100;

struct ModeTexts {
    const char* label;
    const char* help;
};
// The index is the mode number passed to setMaskBrushMode and compared in refresh: 0 is off, 1
// paints subject, 2 paints background. Reordering the rows would put the wrong text on a button.
// The texts stay untranslated here and go through loc at each refresh.
constexpr ModeTexts modeTexts[3] = {
    {LOC_NOOP("Aus"), LOC_NOOP("Pinsel aus.")},
    {LOC_NOOP("+ Motiv"), LOC_NOOP("Malen: Bereich zählt zum Motiv (bekommt Folie).")},
    {LOC_NOOP("− Hintergrund"), LOC_NOOP("Malen: Bereich wird Hintergrund (keine Folie).")},
};

QLabel* secondaryLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The small control size of the strip.
void makeSmall(QWidget* widget) { widget->setFont(kitFont(widget->font(), 11)); }
}  // namespace

// Creates the controls without texts; the closing refresh fills them in. seenMode_ starts with the
// current mode, so a first signal without a real change switches no tool off.
MaskBrushAndCutControls::MaskBrushAndCutControls(StencilProjectViewModel& projectVM, ContentViewState& state,
                                                 QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state), seenMode_(state.maskBrushMode())
{
    setObjectName(QStringLiteral("maskBrushAndCutControls"));
    now = [] { return QDateTime::currentDateTime(); };
    // With `this` as the timer's context, a pending step is dropped when the widget is destroyed.
    schedule = [this](int delayMs, std::function<void()> step) { QTimer::singleShot(delayMs, this, std::move(step)); };

    // The controls wrap in pieces when the toolbar's line is too narrow for them, rather than being squeezed
    // until their texts are cut short.
    auto* row = new FlowLayout(this, 8, 6);

    cutButton_ = new SectionButton(QString(), SectionButton::Kind::standard, this);
    cutButton_->setObjectName(QStringLiteral("cutSimulationButton"));
    makeSmall(cutButton_);
    row->addWidget(cutButton_);

    maskGroup_ = new QWidget(this);
    maskGroup_->setObjectName(QStringLiteral("maskBrushGroup"));
    auto* group = new FlowLayout(maskGroup_, 8, 6);
    auto* modesPiece = new QWidget(maskGroup_);
    modesPiece->setObjectName(QStringLiteral("maskBrushModes"));
    auto* modes = new QHBoxLayout(modesPiece);
    modes->setContentsMargins(0, 0, 0, 0);
    modes->setSpacing(4);
    auto* divider = new QFrame(modesPiece);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(16);
    modes->addWidget(divider);
    modes->addSpacing(4);
    maskTitle_ = secondaryLabel(modesPiece, "maskBrushTitle");
    makeSmall(maskTitle_);
    modes->addWidget(maskTitle_);
    modes->addSpacing(4);
    for (int mode = 0; mode < 3; ++mode) {
        auto* button = new SectionButton(QString(), SectionButton::Kind::toggle, modesPiece);
        button->setObjectName(QStringLiteral("maskBrushMode%1").arg(mode));
        button->setCheckable(true);
        makeSmall(button);
        modes->addWidget(button, 0, Qt::AlignVCenter);
        modeButtons_[size_t(mode)] = button;
        connect(button, &QAbstractButton::clicked, this, [this, mode](bool on) {
            if (refreshing_) return;
            // Switching the lit button off changes nothing: exactly one mode is always chosen.
            if (on) state_.setMaskBrushMode(mode);
            else refresh();
        });
    }
    group->addWidget(modesPiece);

    sizeGroup_ = new QWidget(maskGroup_);
    sizeGroup_->setObjectName(QStringLiteral("maskBrushSizeGroup"));
    auto* size = new QHBoxLayout(sizeGroup_);
    size->setContentsMargins(0, 0, 0, 0);
    size->setSpacing(8);
    sizeTitle_ = secondaryLabel(sizeGroup_, "maskBrushSizeTitle");
    makeSmall(sizeTitle_);
    size->addWidget(sizeTitle_);
    radiusSlider_ = new QSlider(Qt::Horizontal, sizeGroup_);
    radiusSlider_->setObjectName(QStringLiteral("maskBrushRadiusSlider"));
    radiusSlider_->setRange(int(minRadius * sliderScale), int(maxRadius * sliderScale));
    radiusSlider_->setFixedWidth(80);
    size->addWidget(radiusSlider_);
    resetButton_ = new SectionButton(QString(), SectionButton::Kind::standard, sizeGroup_);
    resetButton_->setObjectName(QStringLiteral("maskBrushResetButton"));
    makeSmall(resetButton_);
    size->addWidget(resetButton_);
    // Choosing a mode shows or hides the size and the reset in the room kept for them, so the toolbar and
    // the canvas below it stay where they are.
    sizeGroup_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // sizePolicy() returns a copy, so the changed policy has to be set again to take effect.
    QSizePolicy keptRoom = sizeGroup_->sizePolicy();
    keptRoom.setRetainSizeWhenHidden(true);
    sizeGroup_->setSizePolicy(keptRoom);
    group->addWidget(sizeGroup_);
    row->addWidget(maskGroup_);

    connect(cutButton_, &QAbstractButton::clicked, this, &MaskBrushAndCutControls::toggleCutSimulation);
    connect(radiusSlider_, &QSlider::valueChanged, this, [this](int value) {
        // refresh moves the slider to a rounded value. Without this test a radius of 12.346 would
        // become slider value 1235 and be written back as 12.35.
        if (refreshing_) return;
        state_.setMaskBrushRadius(double(value) / sliderScale);
    });
    connect(resetButton_, &QAbstractButton::clicked, this, [this] {
        // The strokes go first, so the recalculation starts without them. triggerRecalculate may
        // be unset; the strokes are then cleared all the same.
        projectVM_.clearMaskStrokes();
        if (triggerRecalculate) triggerRecalculate();
    });

    connect(&state_, &ContentViewState::maskBrushModeChanged, this, &MaskBrushAndCutControls::onModeChanged);
    connect(&state_, &ContentViewState::changed, this, &MaskBrushAndCutControls::refresh);
    for (auto signal : {&StencilProjectViewModel::layersChanged, &StencilProjectViewModel::removeBackgroundChanged,
                        &StencilProjectViewModel::maskStrokesChanged})
        connect(&projectVM_, signal, this, &MaskBrushAndCutControls::refresh);
    refresh();
}

// A running animation is stopped at once; otherwise a new one starts now and gets a scheduled end.
void MaskBrushAndCutControls::toggleCutSimulation()
{
    if (state_.simStart()) {
        state_.setSimStart(std::nullopt);
        return;
    }
    const uint64_t run = ++runId_;
    state_.setSimStart(now());
    // Ends only its own run: a stop and a new start in between give the new run its full length.
    schedule(cutSimulationEndMs, [this, run] {
        // Start, stop and start again make runs 1 and 2; the step of run 1 then finds runId_ at 2
        // and leaves the animation alone. The second test covers a run already stopped by hand,
        // whose number is still the latest.
        if (run == runId_ && state_.simStart()) state_.setSimStart(std::nullopt);
    });
}

void MaskBrushAndCutControls::onModeChanged()
{
    const int mode = state_.maskBrushMode();
    if (mode == seenMode_) return;
    // Recorded before the test below, so a mode set while the buttons are hidden counts as seen
    // and does not switch tools off later.
    seenMode_ = mode;
    // The reaction belongs to the mode buttons, so it runs only while they are shown.
    if (!projectVM_.removeBackground()) return;
    // The counterpart of the main window's bridge tool handler, which sets the mode to 0. That
    // arrives here as 0 and changes no tool, and switching the bridge tool off from here triggers
    // nothing there, so the two do not chase each other.
    if (mode != 0) {
        state_.bound.setBridgeToolActive(false);
        state_.setIsPipetteActive(false);
        state_.setIsAreaToolActive(false);
    }
    // The mask overlay of the preview follows `maskBrushMode` by itself.
}

// Sets every control from the state and the project and can be called at any time. The flag must
// stay set until the last setter is done, because setValue emits valueChanged before it returns;
// an early return in between would leave the slider and mode buttons dead.
void MaskBrushAndCutControls::refresh()
{
    refreshing_ = true;
    const bool running = state_.simStart().has_value();
    cutButton_->setText(running ? loc("Stopp") : loc("Schnittsimulation"));
    cutButton_->setIconName(running ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"));
    cutButton_->setToolTip(loc("Spielt den Schnitt der aktiven Ebene als Animation ab."));
    cutButton_->setEnabled(!projectVM_.layers().empty());

    maskGroup_->setVisible(projectVM_.removeBackground());
    maskTitle_->setText(loc("Maske:"));
    const int mode = state_.maskBrushMode();
    for (int m = 0; m < 3; ++m) {
        SectionButton* button = modeButtons_[size_t(m)];
        button->setText(loc(modeTexts[m].label));
        button->setToolTip(loc(modeTexts[m].help));
        button->setChecked(mode == m);
    }
    // Hiding keeps the room, thanks to the size policy set in the constructor.
    sizeGroup_->setVisible(mode != 0);
    sizeTitle_->setText(loc("Größe:"));
    radiusSlider_->setToolTip(loc("Pinselgröße"));
    // Rounded, not cut off: 1.15 * 100 is slightly below 115 in floating point, and a plain int()
    // would give 114.
    const int sliderValue = int(std::lround(state_.maskBrushRadius() * sliderScale));
    if (radiusSlider_->value() != sliderValue) radiusSlider_->setValue(sliderValue);
    resetButton_->setText(loc("Zurücksetzen"));
    resetButton_->setToolTip(loc("Löscht alle von Hand gemalten Maskenstriche."));
    resetButton_->setEnabled(!projectVM_.maskStrokes().empty());
    refreshing_ = false;
}

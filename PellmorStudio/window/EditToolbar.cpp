/*
 * Builds the strip of edit controls and keeps it in step with the window state and the view model.
 * A click runs a small handler that writes ContentViewState or calls the view model; their change
 * signals lead back to refresh(), which sets the texts, check marks and visibility from the
 * current values. The refreshing_ flag breaks that loop, because setting a control in code emits
 * the same signals as a click. Beside it, three reactions in connectReactions() keep the canvas
 * tools exclusive, each comparing the new value with the one in watched_. The controls must exist
 * before the first refresh(), which touches nearly all of them.
 */
#include "window/EditToolbar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QSlider>
#include <cmath>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/AreaEditTools.h"
#include "window/ContentViewState.h"
#include "window/FlowLayout.h"

namespace {

// The thin-web slider works in tenths of a millimetre: 0.3 to 3.0 in steps of 0.1.
constexpr int thinSliderScale = 10;

// The button is made without text, since refresh() supplies it together with the tool tip. The
// name is read as Latin-1, so it must stay plain ASCII or Latin-1.
SectionButton* stripButton(QWidget* parent, const char* name, SectionButton::Kind kind)
{
    auto* b = new SectionButton(QString(), kind, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(kitFont(b->font(), 11));
    return b;
}

// The text or number field the user is typing in, which owns the undo and redo keys meanwhile; null when
// the keyboard is with the window.
QLineEdit* editedTextField()
{
    QWidget* focus = QApplication::focusWidget();
    // A spin box holds the keyboard focus itself, not its inner line edit, so the edit is looked
    // up among its children. With no focus widget both casts give null, and so does the function.
    if (auto* spinBox = qobject_cast<QAbstractSpinBox*>(focus)) focus = spinBox->findChild<QLineEdit*>();
    auto* field = qobject_cast<QLineEdit*>(focus);
    // A read-only field has no typing to undo, so it leaves the keys to the project.
    return field && !field->isReadOnly() ? field : nullptr;
}

}  // namespace

// projectVM and state are kept as references and must outlive the strip. The order inside matters:
// controls, then connections, then the first refresh().
EditToolbar::EditToolbar(StencilProjectViewModel& projectVM, ContentViewState& state,
                         std::function<void()> onTriggerRecalculate, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state)
{
    setObjectName(QStringLiteral("editToolbar"));
    flow_ = new FlowLayout(this, 10, 6);
    flow_->setContentsMargins(16, 6, 16, 6);

    undo_ = stripButton(this, "undoButton", SectionButton::Kind::standard);
    undo_->setIconName(QStringLiteral("arrow.uturn.backward"));
    redo_ = stripButton(this, "redoButton", SectionButton::Kind::standard);
    redo_->setIconName(QStringLiteral("arrow.uturn.forward"));
    divider_ = new QFrame(this);
    divider_->setFrameShape(QFrame::VLine);
    divider_->setFrameShadow(QFrame::Plain);
    divider_->setFixedHeight(16);
    divider_->setForegroundRole(QPalette::Mid);
    format_ = stripButton(this, "formatSwitch", SectionButton::Kind::toggle);
    compare_ = stripButton(this, "compareSwitch", SectionButton::Kind::toggle);
    rulers_ = stripButton(this, "rulersSwitch", SectionButton::Kind::toggle);
    rulersWithFrame_ = new QCheckBox(this);
    rulersWithFrame_->setObjectName(QStringLiteral("rulersWithFrameCheck"));
    rulersWithFrame_->setFont(kitFont(rulersWithFrame_->font(), 11));
    thinWarning_ = stripButton(this, "thinWarningSwitch", SectionButton::Kind::toggle);

    // Slider and value sit in one container, so a single setVisible() in refresh() shows or hides
    // both.
    thinRow_ = new QWidget(this);
    thinRow_->setObjectName(QStringLiteral("thinRow"));
    auto* thinLayout = new QHBoxLayout(thinRow_);
    thinLayout->setContentsMargins(0, 0, 0, 0);
    thinLayout->setSpacing(4);
    thinSlider_ = new QSlider(Qt::Horizontal, thinRow_);
    thinSlider_->setObjectName(QStringLiteral("thinSlider"));
    thinSlider_->setRange(3, 30);
    thinSlider_->setSingleStep(1);
    // Qt's default page step of 10 would move a whole millimetre on a click beside the handle;
    // with 1, that click moves a tenth as the arrow keys do.
    thinSlider_->setPageStep(1);
    thinSlider_->setFixedWidth(80);
    thinValue_ = new QLabel(thinRow_);
    thinValue_->setObjectName(QStringLiteral("thinValue"));
    QFont valueFont = kitFont(thinValue_->font(), 10);
    valueFont.setFamily(QStringLiteral("monospace"));
    // The style hint lets Qt choose another fixed-pitch font where no family has the name above.
    valueFont.setStyleHint(QFont::Monospace);
    thinValue_->setFont(valueFont);
    thinValue_->setForegroundRole(QPalette::PlaceholderText);
    // Room for the widest value ("3.0 mm", "0.12 in"), so the strip does not jump while dragging.
    thinValue_->setMinimumWidth(QFontMetrics(valueFont).horizontalAdvance(QStringLiteral("0.00 in")) + 2);
    thinLayout->addWidget(thinSlider_, 0, Qt::AlignVCenter);
    thinLayout->addWidget(thinValue_, 0, Qt::AlignVCenter);

    pipette_ = stripButton(this, "pipetteSwitch", SectionButton::Kind::toggle);
    areaTool_ = stripButton(this, "areaToolSwitch", SectionButton::Kind::toggle);
    // The callback is moved on to the area tools, so onTriggerRecalculate must not be used below
    // this line.
    areaTools_ = new AreaEditTools(projectVM, state, std::move(onTriggerRecalculate), this);

    // A switch and its extras wrap as one piece.
    const auto keepTogether = [this](const char* name, std::initializer_list<QWidget*> items) {
        // Inside a piece the box layout leaves out hidden items, so when an extra is hidden the
        // piece shrinks to its switch. The switch itself stays shown, so the piece does not vanish
        // from the flow.
        auto* piece = new QWidget(this);
        piece->setObjectName(QString::fromLatin1(name));
        auto* layout = new QHBoxLayout(piece);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        for (QWidget* item : items) {
            item->setParent(piece);
            layout->addWidget(item, 0, Qt::AlignVCenter);
        }
        return piece;
    };
    QWidget* rulersPiece = keepTogether("rulersPiece", {rulers_, rulersWithFrame_});
    QWidget* thinPiece = keepTogether("thinPiece", {thinWarning_, thinRow_});

    // The order of this list is the order on screen. The casts give all entries one pointer type,
    // without which the braced list has no type to loop over.
    for (QWidget* item : {static_cast<QWidget*>(undo_), static_cast<QWidget*>(redo_), static_cast<QWidget*>(divider_),
                          static_cast<QWidget*>(format_), static_cast<QWidget*>(compare_), rulersPiece, thinPiece,
                          static_cast<QWidget*>(pipette_), static_cast<QWidget*>(areaTool_),
                          static_cast<QWidget*>(areaTools_)})
        flow_->addWidget(item);

    // Ctrl+Z / Ctrl+Shift+Z anywhere in the window; a text or number field being edited keeps them for its
    // own text (it claims the keys it knows itself, and gets here those it does not, such as Ctrl+Y). Redo
    // also answers Ctrl+Y, as other Linux programs do.
    undoShortcut_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this);
    undoShortcut_->setContext(Qt::WindowShortcut);
    redoShortcut_ = new QShortcut(this);
    redoShortcut_->setKeys({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoShortcut_->setContext(Qt::WindowShortcut);

    // The buttons act on the project even while a text field has the focus. They need no canUndo()
    // or canRedo() test, because refresh() disables them when there is nothing to do.
    connect(undo_, &QAbstractButton::clicked, this, [this] { projectVM_.undo(); });
    connect(redo_, &QAbstractButton::clicked, this, [this] { projectVM_.redo(); });
    connect(undoShortcut_, &QShortcut::activated, this, [this] {
        // The shortcut stays enabled whatever the history holds, so the project branch asks
        // canUndo() itself. A field being edited takes the key even when it has nothing left to
        // undo; the project is then left as it is.
        if (QLineEdit* field = editedTextField()) field->undo();
        else if (projectVM_.canUndo()) projectVM_.undo();
    });
    connect(redoShortcut_, &QShortcut::activated, this, [this] {
        if (QLineEdit* field = editedTextField()) field->redo();
        else if (projectVM_.canRedo()) projectVM_.redo();
    });
    // The inner handler must capture write by value: the reference points to a temporary
    // std::function that is gone once bindSwitch returns. It listens to toggled, which
    // setChecked() emits too, so without the refreshing_ test a refresh would write values back
    // into the state.
    const auto bindSwitch = [this](QAbstractButton* control, const std::function<void(bool)>& write) {
        connect(control, &QAbstractButton::toggled, this, [this, write](bool on) {
            if (!refreshing_) write(on);
        });
    };
    bindSwitch(format_, [this](bool on) { state_.setShowFormatFrame(on); });
    bindSwitch(compare_, [this](bool on) { state_.setCompareMode(on); });
    bindSwitch(rulers_, [this](bool on) { state_.setShowRulers(on); });
    bindSwitch(rulersWithFrame_, [this](bool on) { state_.setRulersWithFrame(on); });
    bindSwitch(thinWarning_, [this](bool on) { state_.setThinWarning(on); });
    bindSwitch(pipette_, [this](bool on) { state_.setIsPipetteActive(on); });
    bindSwitch(areaTool_, [this](bool on) { state_.setIsAreaToolActive(on); });
    connect(thinSlider_, &QSlider::valueChanged, this, [this](int tenths) {
        // The cast comes before the division so that it is not done in integers: 7 gives 0.7,
        // where 7 / 10 would give 0.
        if (!refreshing_) state_.setThinMM(double(tenths) / thinSliderScale);
    });

    connectReactions();
    // Without this first call the buttons would stay blank until some change signal arrived.
    refresh();
}

void EditToolbar::connectReactions()
{
    // The comparison values start from the current state, so a tool that is already on when the
    // strip is built does not count as just turned on at the next signal.
    watched_ = {state_.isPipetteActive(), state_.isAreaToolActive(), state_.maskBrushMode()};

    // At most one canvas tool. Each reaction runs on a real change only; turning a tool off through
    // another's reaction runs that tool's own reaction in turn.
    connect(&state_, &ContentViewState::isPipetteActiveChanged, this, [this] {
        const bool on = state_.isPipetteActive();
        if (on == watched_.pipette) return;
        // The new value is stored before the other tools are turned off, so reactions set off by
        // the calls below already find it. Example: picture editing is on and the pipette is
        // turned on. This stores true and turns picture editing off; that reaction sees false,
        // clears the family selection and leaves the pipette alone.
        watched_.pipette = on;
        // Turning a tool off never turns another one on, so it is fine for no tool to be active.
        if (!on) return;
        state_.bound.setBridgeToolActive(false);
        state_.setMaskBrushMode(0);
        state_.setIsAreaToolActive(false);
    });
    connect(&state_, &ContentViewState::isAreaToolActiveChanged, this, [this] {
        const bool on = state_.isAreaToolActive();
        if (on == watched_.areaTool) return;
        watched_.areaTool = on;
        if (on) {
            state_.bound.setBridgeToolActive(false);
            state_.setMaskBrushMode(0);
            state_.setIsPipetteActive(false);
        } else {
            // A pending colour-family selection goes with the tool.
            state_.setFamilyPoint(std::nullopt);
            // The point and its overlay are cleared together, so no marking stays in the picture
            // for a selection that is gone.
            state_.setFamilyOverlay(QImage());
        }
    });
    // The mask brush paints only while background removal is on; only then is choosing a mode a tool.
    connect(&state_, &ContentViewState::maskBrushModeChanged, this, [this] {
        // Mode 0 is how the other two reactions put the brush away. A step from one non-zero mode
        // to another is a change as well and runs the calls below again.
        const int mode = state_.maskBrushMode();
        if (mode == watched_.maskBrushMode) return;
        watched_.maskBrushMode = mode;
        if (mode == 0 || !projectVM_.removeBackground()) return;
        state_.bound.setBridgeToolActive(false);
        state_.setIsPipetteActive(false);
        state_.setIsAreaToolActive(false);
    });

    // refresh() re-reads everything, so these signals need not say what changed. Undo and redo
    // have their own connections because their availability comes from the view model, not from
    // the window state.
    connect(&state_, &ContentViewState::changed, this, &EditToolbar::refresh);
    connect(&projectVM_, &StencilProjectViewModel::canUndoChanged, this, &EditToolbar::refresh);
    connect(&projectVM_, &StencilProjectViewModel::canRedoChanged, this, &EditToolbar::refresh);
}

// The strip deletes the previous controls at once, so pointers to them are invalid after this
// call. Passing the widget that is already in place must return early, or it would be deleted and
// then added again.
void EditToolbar::setMaskBrushAndCutControls(QWidget* controls)
{
    if (maskControls_ == controls) return;
    if (maskControls_) {
        // removeWidget() discards only the layout item; the widget would live on as a child of the
        // strip, hence the delete.
        flow_->removeWidget(maskControls_);
        delete maskControls_;
    }
    maskControls_ = controls;
    if (controls) {
        controls->setParent(this);
        flow_->addWidget(controls);
        // setParent() hides a widget, so it has to be shown again.
        controls->show();
    }
}

void EditToolbar::refresh()
{
    // This mutes the switch and slider handlers until the end of the function. Keep the code
    // between free of early returns: a flag left true would make every switch ignore the user.
    refreshing_ = true;
    undo_->setText(loc("Rückgängig"));
    undo_->setToolTip(loc("Macht die letzte Änderung an Ebenen, Farben oder Stegen rückgängig."));
    undo_->setEnabled(projectVM_.canUndo());
    redo_->setText(loc("Wiederholen"));
    redo_->setToolTip(loc("Stellt die zuletzt rückgängig gemachte Änderung wieder her."));
    redo_->setEnabled(projectVM_.canRedo());

    format_->setText(loc("Format"));
    format_->setToolTip(loc("Blendet das gewählte Malgrund-Format (gepunkteter Rahmen) und die Passermarken an ihrer "
                            "echten Position ein."));
    format_->setChecked(state_.showFormatFrame());
    compare_->setText(loc("Vorher/Nachher"));
    compare_->setToolTip(loc("Schieber: links das Originalbild, rechts das Ergebnis."));
    compare_->setChecked(state_.compareMode());
    rulers_->setText(loc("Lineale"));
    rulers_->setToolTip(loc("Blendet Lineale für Breite und Höhe ein. Sie folgen Zoom und Verschiebung und passen "
                            "sich der eingestellten Motivbreite an."));
    rulers_->setChecked(state_.showRulers());
    rulersWithFrame_->setText(loc("inkl. Rahmen"));
    rulersWithFrame_->setToolTip(loc("Lineal beginnt am äußeren Rand des Rahmens und zeigt die Gesamtgröße. Der "
                                     "Rahmen wird gestrichelt eingezeichnet."));
    rulersWithFrame_->setChecked(state_.rulersWithFrame());
    // Hiding the box does not change its setting, so it comes back as it was when the rulers are
    // shown again.
    rulersWithFrame_->setVisible(state_.showRulers());
    thinWarning_->setText(loc("Dünne Stege"));
    thinWarning_->setToolTip(loc("Markiert Folienstege, die schmaler als der eingestellte Wert sind (rot). Sie "
                                 "können beim Sprühen reißen."));
    thinWarning_->setChecked(state_.thinWarning());
    // The slider can hold only whole tenths within its range, so its position may differ from the
    // state: 0.75 mm gives 7.5, rounded to 8. The refreshing_ flag keeps that 0.8 from being
    // written back, and the label below is formatted from the state's value, not from the slider.
    thinSlider_->setValue(int(std::lround(state_.thinMM() * thinSliderScale)));
    thinValue_->setText(formatLength(1, state_.thinMM()));
    thinRow_->setVisible(state_.thinWarning());

    pipette_->setText(loc("Pipette"));
    pipette_->setToolTip(loc("Klick ins Bild: Die aktive Ebene bekommt die ähnlichste Farbe der aktiven Palette."));
    pipette_->setChecked(state_.isPipetteActive());
    areaTool_->setText(loc("Bild bearbeiten"));
    areaTool_->setToolTip(loc("Bild von Hand bereinigen: Fläche glätten, mit dem Pinsel malen oder eine Farbe im "
                              "ganzen Bild ersetzen."));
    areaTool_->setChecked(state_.isAreaToolActive());
    areaTools_->setVisible(state_.isAreaToolActive());
    refreshing_ = false;
}

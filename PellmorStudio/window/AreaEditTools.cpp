/*
 * Builds the bar of tools for editing the picture by hand: four modes, their settings, a colour,
 * and buttons to apply, discard or take back. The settings live in ContentViewState; the controls
 * write to it, and its changed signal calls refresh, which copies the state back into the
 * controls. A pending family selection is a point, an overlay and a count in that state,
 * recomputed or dropped when mode, settings or picture change. Edits to the project go through
 * rebuildThenRecalculate, which waits for the rebuilt picture before it asks for a new separation.
 */
#include "window/AreaEditTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <cmath>

#include "kit/BoolChoiceSegments.h"
#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ContentViewState.h"
#include "window/FlowLayout.h"
#include "window/ImageConversion.h"

namespace {

// Indexed by the mode number, so the order must match the comparisons in controlsShownIn and
// refresh: 0 flattens an area, 1 is the brush, 2 replaces a colour, 3 selects a colour family.
// refresh looks up the translation each time.
constexpr const char* modeKeys[] = {LOC_NOOP("Fläche"), LOC_NOOP("Pinsel"), LOC_NOOP("Ersetzen"),
                                    LOC_NOOP("Farbfamilie")};

QLabel* secondaryLabel(QWidget* parent, double points, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(kitFont(label->font(), points));
    // A palette role instead of a fixed colour, so the text follows a change of the palette.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A number that changes without the row jumping: digits of equal width, room for `digits` of them.
QLabel* valueLabel(QWidget* parent, const char* name, int digits)
{
    QLabel* label = secondaryLabel(parent, 10, name);
    QFont font = label->font();
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QString(digits, QLatin1Char('0'))) + 2);
    return label;
}

QSlider* slider(QWidget* parent, const char* name, int low, int high, int width)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(low, high);
    s->setSingleStep(1);
    s->setPageStep(1);
    s->setFixedWidth(width);
    return s;
}

// Items 4 apart, centred vertically.
QWidget* row(QWidget* parent, const char* name, std::initializer_list<QWidget*> items)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (QWidget* item : items) {
        // The items are created with the tool bar as parent. Under the container, a title, its
        // slider and its value show and hide as one control.
        item->setParent(container);
        layout->addWidget(item, 0, Qt::AlignVCenter);
    }
    return container;
}

QCheckBox* checkBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(kitFont(box->font(), 11));
    return box;
}

SectionButton* button(QWidget* parent, const char* name)
{
    auto* b = new SectionButton(QString(), SectionButton::Kind::standard, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(kitFont(b->font(), 11));
    return b;
}

}  // namespace

// ---- ColorWell ----

ColorWell::ColorWell(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("colorWell"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The default picker, held in a member so that it can be replaced. An invalid colour means the
    // choice was cancelled, and the click handler then changes nothing.
    chooseColor = [](const QColor& current, QWidget* parent) {
        QColorDialog picker(current, parent);
        picker.setObjectName(QStringLiteral("areaColorPicker"));
        picker.setWindowModality(Qt::ApplicationModal);
        return picker.exec() == QDialog::Accepted ? picker.selectedColor() : QColor();
    };
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!chooseColor) return;
        const QColor chosen = chooseColor(color_, window());
        if (!chosen.isValid()) return;
        // Transparency is dropped, as an edit carries just three colour bytes. The well takes the
        // colour before the signal goes out, so a refresh set off by a listener finds it equal and
        // setColor returns early.
        QColor opaque = chosen;
        opaque.setAlpha(255);
        setColor(opaque);
        emit colorChosen(opaque);
    });
}

// Emits nothing, so refresh can call it without writing back to the state. colorChosen comes from
// a click with a valid choice.
void ColorWell::setColor(const QColor& color)
{
    if (color_ == color) return;
    color_ = color;
    update();
}

QSize ColorWell::sizeHint() const { return {30, 18}; }

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Half a pixel inwards puts the 1 px pen on pixel centres, which keeps straight edges sharp.
    // At 30 × 18 the frame is 29 × 17 and the swatch 23 × 11.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(outer, 4, 4);
    painter.fillPath(frame, palette().color(QPalette::Button));
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.drawPath(frame);
    QPainterPath swatch;
    swatch.addRoundedRect(outer.adjusted(3, 3, -3, -3), 2, 2);
    painter.fillPath(swatch, color_);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.drawPath(frame);
    }
}

// ---- AreaEditTools ----

AreaEditTools::AreaEditTools(StencilProjectViewModel& projectVM, ContentViewState& state,
                             std::function<void()> onTriggerRecalculate, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state), onTriggerRecalculate_(std::move(onTriggerRecalculate))
{
    setObjectName(QStringLiteral("areaEditTools"));
    flow_ = new FlowLayout(this, 10, 6);

    // Mode selector: joined segments at their natural width.
    modeRow_ = new QWidget(this);
    modeRow_->setObjectName(QStringLiteral("areaModePicker"));
    auto* modeLayout = new QHBoxLayout(modeRow_);
    modeLayout->setContentsMargins(0, 0, 0, 0);
    modeLayout->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (int mode = 0; mode < 4; ++mode) {
        auto* segment = new QPushButton(modeRow_);
        segment->setObjectName(QStringLiteral("areaMode%1").arg(mode));
        segment->setCheckable(true);
        segment->setFont(kitFont(segment->font(), 11));
        segment->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The first arg fills each %1, the left corners, and the second each %2, the right ones.
        // Mode 0 gets 5 and 0, modes 1 and 2 get 0 and 0, mode 3 gets 0 and 5, so the joined row
        // is round at its outer ends alone.
        segment->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 2px 8px; border: 1px solid palette(mid); background: palette(button);"
            " border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
            " border-top-right-radius: %2px; border-bottom-right-radius: %2px; }"
            "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }")
                                   .arg(mode == 0 ? 5 : 0)
                                   .arg(mode == 3 ? 5 : 0));
        modeLayout->addWidget(segment);
        modes_->addButton(segment, mode);
    }
    // idClicked comes from clicks, not from setChecked, so this connection needs no refreshing_
    // guard.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int mode) { state_.setAreaMode(mode); });

    // Colour family.
    familyKind_ = new SegmentedBoolPicker(
        Binding<bool>{[this] { return state_.familyByHue(); }, [this](bool on) { state_.setFamilyByHue(on); }},
        {{true, loc("Farbton")}, {false, loc("Ähnlich")}}, this);
    familyKind_->setObjectName(QStringLiteral("familyKindPicker"));
    familyKind_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (bool value : {true, false}) familyKind_->segment(value)->setFont(kitFont(font(), 11));
    familyConnected_ = checkBox(this, "familyConnectedCheck");
    familyToleranceTitle_ = secondaryLabel(this, 11, "familyToleranceTitle");
    // One slider serves both kinds of family: degrees of hue for the first, colour steps for the
    // second. Switching the kind keeps the number.
    familyTolerance_ = slider(this, "familyToleranceSlider", 2, 90, 60);
    // Three places: two digits up to 90 and the degree sign that refresh appends when choosing by
    // hue.
    familyToleranceValue_ = valueLabel(this, "familyToleranceValue", 3);
    familyToleranceRow_ = row(this, "familyToleranceRow", {familyToleranceTitle_, familyTolerance_, familyToleranceValue_});

    // Flatten.
    driftTitle_ = secondaryLabel(this, 11, "driftTitle");
    drift_ = slider(this, "driftSlider", 5, 80, 70);
    driftRow_ = row(this, "driftRow", {driftTitle_, drift_});

    // Brush and replace.
    brushSizeTitle_ = secondaryLabel(this, 11, "brushSizeTitle");
    brushSize_ = slider(this, "brushSizeSlider", 1, 80, 60);
    brushSizeValue_ = valueLabel(this, "brushSizeValue", 2);
    brushSizeRow_ = row(this, "brushSizeRow", {brushSizeTitle_, brushSize_, brushSizeValue_});
    brushSmart_ = checkBox(this, "brushSmartCheck");
    editToleranceTitle_ = secondaryLabel(this, 11, "editToleranceTitle");
    editTolerance_ = slider(this, "editToleranceSlider", 2, 60, 60);
    editToleranceRow_ = row(this, "editToleranceRow", {editToleranceTitle_, editTolerance_});

    // Shared by flatten and the colour family ("Farbe"), and by every mode (the colour).
    useColor_ = checkBox(this, "useColorCheck");
    colorWell_ = new ColorWell(this);

    // The pending family selection.
    familyCountText_ = secondaryLabel(this, 10, "familyCountLabel");
    apply_ = button(this, "applyFamilyButton");
    discard_ = button(this, "discardFamilyButton");
    familySelectionRow_ = row(this, "familySelectionRow", {familyCountText_, apply_, discard_});
    clickHint_ = secondaryLabel(this, 10, "familyClickHint");

    takeBackLast_ = button(this, "takeBackLastButton");
    takeBackAll_ = button(this, "takeBackAllButton");

    for (QWidget* item : {modeRow_, static_cast<QWidget*>(familyKind_), static_cast<QWidget*>(familyConnected_),
                          familyToleranceRow_, driftRow_, brushSizeRow_, static_cast<QWidget*>(brushSmart_),
                          editToleranceRow_, static_cast<QWidget*>(useColor_), static_cast<QWidget*>(colorWell_),
                          familySelectionRow_, static_cast<QWidget*>(clickHint_),
                          static_cast<QWidget*>(takeBackLast_), static_cast<QWidget*>(takeBackAll_)})
        flow_->addWidget(item);
    // Lists the controls for all 4 × 2 × 2 × 2 = 32 combinations of mode and settings. It uses the
    // same function as refresh, so the arrangements given to the layout agree with what is shown.
    // Some repeat, because the smart setting matters for the brush alone.
    flow_->setReservedArrangements([this] {
        std::vector<FlowLayout::Arrangement> all;
        for (int mode = 0; mode < 4; ++mode)
            for (bool selection : {false, true})
                for (bool smart : {false, true})
                    for (bool useColor : {false, true}) all.push_back(controlsShownIn(mode, {selection, smart, useColor}));
        return all;
    });

    // refresh sets these controls from code, which raises the same signals as the user does.
    // Without the guard the slider's whole number would overwrite the state: a tolerance of 12.4
    // would become 12, and a value beyond the range would become its limit.
    connect(familyConnected_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) state_.setFamilyConnected(on);
    });
    connect(familyTolerance_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) state_.setFamilyTolerance(value);
    });
    connect(drift_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) state_.setAreaDrift(value);
    });
    connect(brushSize_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) state_.setBrushSize(value);
    });
    connect(brushSmart_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) state_.setBrushSmart(on);
    });
    connect(editTolerance_, &QSlider::valueChanged, this, [this](int value) {
        if (!refreshing_) state_.setEditTolerance(value);
    });
    connect(useColor_, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_) state_.setAreaUseColor(on);
    });
    connect(colorWell_, &ColorWell::colorChosen, this, [this](const QColor& color) { state_.setAreaColor(color); });
    connect(apply_, &QAbstractButton::clicked, this, &AreaEditTools::applyFamilySelection);
    connect(discard_, &QAbstractButton::clicked, this, &AreaEditTools::discardFamilySelection);
    connect(takeBackLast_, &QAbstractButton::clicked, this, &AreaEditTools::takeBackLast);
    connect(takeBackAll_, &QAbstractButton::clicked, this, &AreaEditTools::takeBackAll);

    // The controls were made without most of their texts and all without regard to the mode; the
    // first refresh fills them in and hides those that do not belong to the current mode.
    connectReactions();
    refresh();
}

void AreaEditTools::connectReactions()
{
    // The values last acted on. The handlers compare with them, so a signal without a real change
    // neither drops a selection nor computes a preview.
    watched_ = {state_.areaMode(), state_.familyByHue(), state_.familyConnected(), state_.familyTolerance()};

    // Another mode drops a pending family selection and its preview.
    connect(&state_, &ContentViewState::areaModeChanged, this, [this] {
        if (state_.areaMode() == watched_.areaMode) return;
        // Stored before the state is changed below, so a call that comes back here during those
        // setters finds nothing new.
        watched_.areaMode = state_.areaMode();
        state_.setFamilyPoint(std::nullopt);
        state_.setFamilyOverlay(QImage());
    });
    // New family settings show their selection at once.
    const auto familySettingsChanged = [this] {
        // Carries over the old areaMode, not the current one. If this handler ran before the mode
        // handler, taking the current mode would mark the change as dealt with, and the pending
        // selection would survive it.
        const WatchedValues now{watched_.areaMode, state_.familyByHue(), state_.familyConnected(),
                                state_.familyTolerance()};
        if (now.familyByHue == watched_.familyByHue && now.familyConnected == watched_.familyConnected &&
            now.familyTolerance == watched_.familyTolerance)
            return;
        watched_ = now;
        // The new values are remembered even while the tool is off; just the preview is left out.
        if (state_.isAreaToolActive()) recomputeFamilyPreview();
    };
    connect(&state_, &ContentViewState::familyByHueChanged, this, familySettingsChanged);
    connect(&state_, &ContentViewState::familyConnectedChanged, this, familySettingsChanged);
    connect(&state_, &ContentViewState::familyToleranceChanged, this, familySettingsChanged);

    // A pending family selection belongs to the picture it was made on: a new or rebuilt picture shows it
    // anew, or drops it when the point lies outside. Queued: a new picture's size is stored after it is shown.
    connect(
        &projectVM_, &StencilProjectViewModel::loadedImageChanged, this,
        [this] {
            // Read when the queued call runs, not when the picture changed, since the selection
            // may have been applied or dropped in between.
            const std::optional<QPointF> point = state_.familyPoint();
            if (!point) return;
            // The point is in work pixels and valid from 0 up to, but not including, the size: at
            // a width of 400, 399.5 stays and 400 is dropped. With a size of 0 no point is valid.
            if (point->x() < 0 || point->y() < 0 || point->x() >= projectVM_.workWidth() ||
                point->y() >= projectVM_.workHeight()) {
                discardFamilySelection();
                return;
            }
            recomputeFamilyPreview();
        },
        Qt::QueuedConnection);

    connect(&state_, &ContentViewState::changed, this, &AreaEditTools::refresh);
    connect(&projectVM_, &StencilProjectViewModel::areaEditsChanged, this, &AreaEditTools::refresh);
}

// Computes the selection at the pending point with the current settings and puts overlay and count
// into the state, from where refresh takes the count for its label. Without a point both are
// cleared.
void AreaEditTools::recomputeFamilyPreview()
{
    const std::optional<QPointF> point = state_.familyPoint();
    if (!point) {
        state_.setFamilyOverlay(QImage());
        state_.setFamilyCount(0);
        return;
    }
    const auto [image, count] = projectVM_.familySelectionPreview(point->x(), point->y(), state_.familyByHue(),
                                                                  state_.familyTolerance(), state_.familyConnected());
    state_.setFamilyOverlay(toQImage(image));
    state_.setFamilyCount(int(count));
}

std::vector<int64_t> AreaEditTools::rgbBytes(const QColor& color)
{
    // An invalid colour has no components to convert; plain red stands in for it.
    if (!color.isValid()) return {255, 0, 0};
    const QColor rgb = color.toRgb();
    // Clamped because float components can lie outside 0 to 1 in extended RGB. Rounding to the
    // nearest byte turns 0.5 into 127.5 and then 128.
    const auto byte = [](float component) { return int64_t(std::round(std::clamp(component, 0.0f, 1.0f) * 255.0)); };
    return {byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF())};
}

void AreaEditTools::applyFamilySelection()
{
    // A copy: the state's point is cleared further down, while this one is still needed for the
    // edit's position.
    const std::optional<QPointF> point = state_.familyPoint();
    if (!point) return;
    // Stays empty while the colour box is off; the selection then becomes one tone, its mean, as
    // the box's tooltip tells the user.
    std::optional<std::vector<int64_t>> color;
    if (state_.areaUseColor()) color = rgbBytes(state_.areaColor());
    const bool byHue = state_.familyByHue();
    const double tolerance = state_.familyTolerance();
    const bool connected = state_.familyConnected();
    // The preview goes before the edit is applied.
    discardFamilySelection();

    const int width = projectVM_.workWidth();
    const int height = projectVM_.workHeight();
    // Without a size the position cannot be turned into a fraction. No edit is added, but the
    // separation is still asked for.
    if (width <= 0 || height <= 0) {
        if (onTriggerRecalculate_) onTriggerRecalculate_();
        return;
    }
    // Stores the centre of the pixel as a fraction of the picture, which does not depend on the
    // work size: x = 99 at a width of 400 gives 99.5 / 400 = 0.24875.
    stencil::AreaEdit edit((point->x() + 0.5) / width, (point->y() + 0.5) / height, tolerance, 0, color,
                           std::string("family"), std::nullopt, std::nullopt, std::nullopt, byHue, connected);
    rebuildThenRecalculate([this, edit] { projectVM_.addAreaEdit(edit); });
}

void AreaEditTools::discardFamilySelection()
{
    // The count keeps its last value, which does not show: its row is visible only while a point
    // is set.
    state_.setFamilyPoint(std::nullopt);
    state_.setFamilyOverlay(QImage());
}

void AreaEditTools::takeBackLast()
{
    rebuildThenRecalculate([this] { projectVM_.undoLastAreaEdit(); });
}

void AreaEditTools::takeBackAll()
{
    rebuildThenRecalculate([this] { projectVM_.clearAreaEdits(); });
}

void AreaEditTools::rebuildThenRecalculate(const std::function<void()>& edit)
{
    // A copy, because the edit changes the list and the comparison below needs its former content.
    // An action that leaves the list equal is recognised by this.
    const std::vector<stencil::AreaEdit> before = projectVM_.areaEdits();
    // Either picture will do, the unedited one or the current one. It is read before the edit
    // runs, so it describes what the edit starts from.
    const bool hasPicture = projectVM_.uneditedWorkCGImage() || projectVM_.currentWorkCGImage();
    // A newer rebuild overtakes an older one; one separation after the newest is enough.
    disconnect(pendingReplay_);
    edit();
    if (!hasPicture || projectVM_.areaEdits() == before) {
        // Nothing is rebuilt, so nothing to wait for.
        if (onTriggerRecalculate_) onTriggerRecalculate_();
        return;
    }
    // Connected after the edit has run, so this relies on areaEditsReplayed arriving later and not
    // from within edit().
    pendingReplay_ = connect(&projectVM_, &StencilProjectViewModel::areaEditsReplayed, this, [this] {
        // Makes the connection fire once. It is cut before the callback, because a callback that
        // starts another edit stores a new connection in pendingReplay_, which a later disconnect
        // would cut instead.
        disconnect(pendingReplay_);
        if (onTriggerRecalculate_) onTriggerRecalculate_();
    });
}

// Null for a number that has no segment.
QAbstractButton* AreaEditTools::modeSegment(int mode) const { return modes_->button(mode); }

// Depends on its arguments alone, not on the current state, so the constructor can ask about
// combinations that are not active. For mode 3 with a selection and the colour on, it gives the
// family controls, the colour box, the well and the selection row, but not the click hint.
QSet<const QWidget*> AreaEditTools::controlsShownIn(int mode, ShownSettings settings) const
{
    const bool family = mode == 3;
    const bool flatten = mode == 0;
    const bool brush = mode == 1;
    const bool replace = mode == 2;
    QSet<const QWidget*> shown{modeRow_, takeBackLast_, takeBackAll_};
    const auto showIf = [&shown](bool on, const QWidget* control) {
        if (on) shown.insert(control);
    };
    showIf(family, familyKind_);
    showIf(family, familyConnected_);
    showIf(family, familyToleranceRow_);
    showIf(flatten, driftRow_);
    showIf(brush, brushSizeRow_);
    showIf(brush, brushSmart_);
    // The plain brush paints without comparing colours, so it has no use for a tolerance; the
    // smart brush and replacing do.
    showIf(replace || (brush && settings.brushSmart), editToleranceRow_);
    showIf(flatten || family, useColor_);
    // Brush and replace cannot work without a colour. Flatten and family show the well just when
    // the colour box is on.
    showIf(brush || replace || settings.useColor, colorWell_);
    showIf(family && settings.familySelection, familySelectionRow_);
    showIf(family && !settings.familySelection, clickHint_);
    return shown;
}

// Sets the texts along with the values, so a call after a change of language relabels the whole
// bar.
void AreaEditTools::refresh()
{
    refreshing_ = true;
    const int mode = state_.areaMode();
    for (int m = 0; m < 4; ++m) modes_->button(m)->setText(loc(modeKeys[m]));
    // A mode without a segment leaves the checked one as it is.
    if (QAbstractButton* segment = modes_->button(mode)) segment->setChecked(true);
    modeRow_->setToolTip(loc("Fläche: Klick macht die Fläche zu einem Ton. Pinsel: malen mit der gewählten Farbe. "
                             "Ersetzen: Klick ersetzt diese Farbe im ganzen Bild. Farbfamilie: alle Töne einer Farbe "
                             "wählen und zusammenfassen. ⌥-Klick übernimmt eine Farbe aus dem Bild."));

    const bool family = mode == 3;
    const bool brush = mode == 1;
    const bool replace = mode == 2;

    familyKind_->segment(true)->setText(loc("Farbton"));
    familyKind_->segment(false)->setText(loc("Ähnlich"));
    familyKind_->setToolTip(loc("Farbton: alle Töne derselben Farbe, hell bis dunkel (z. B. alle Grüns). Ähnlich: nur "
                                "Farben, die der angeklickten nahekommen."));
    familyKind_->refresh();
    familyConnected_->setText(loc("Nur zusammenhängend"));
    familyConnected_->setToolTip(loc("Aus: im ganzen Bild. An: nur die Fläche, die am Klickpunkt zusammenhängt."));
    familyConnected_->setChecked(state_.familyConnected());
    familyToleranceTitle_->setText(loc("Toleranz:"));
    // Rounded for the slider and the label alone; the state keeps its exact value, which is what
    // applyFamilySelection uses.
    familyTolerance_->setValue(int(std::lround(state_.familyTolerance())));
    const QString toleranceText = QString::number(std::lround(state_.familyTolerance()));
    familyToleranceValue_->setText(state_.familyByHue() ? toleranceText + QStringLiteral("°") : toleranceText);
    familyToleranceRow_->setToolTip(
        loc("Farbton: erlaubte Abweichung des Farbtons in Grad. Ähnlich: erlaubter Abstand in Farbstufen."));

    driftTitle_->setText(loc("Umfang:"));
    drift_->setValue(int(std::lround(state_.areaDrift())));
    drift_->setToolTip(loc("Wie stark sich die Farbe innerhalb der Fläche ändern darf (in Farbstufen; 1 Farbstufe ≈ "
                           "gerade sichtbarer Unterschied)."));

    brushSizeTitle_->setText(loc("Größe:"));
    brushSize_->setValue(int(std::lround(state_.brushSize())));
    brushSizeValue_->setText(QString::number(std::lround(state_.brushSize())));
    brushSmart_->setText(loc("Smart"));
    brushSmart_->setToolTip(loc("Smarter Pinsel: ändert nur Bildpunkte, die der Farbe am Startpunkt ähneln – Kanten "
                                "bleiben scharf."));
    brushSmart_->setChecked(state_.brushSmart());
    editToleranceTitle_->setText(loc("Toleranz:"));
    editTolerance_->setValue(int(std::lround(state_.editTolerance())));
    editTolerance_->setToolTip(loc("Wie ähnlich eine Farbe sein muss, um mitgenommen zu werden (in Farbstufen; 1 "
                                   "Farbstufe ≈ gerade sichtbarer Unterschied)."));

    useColor_->setText(loc("Farbe"));
    // The text describes the family selection, so in other modes an empty string removes the one
    // set before.
    useColor_->setToolTip(family ? loc("Aus: Auswahl wird ein Ton (Mittelwert). An: Auswahl bekommt die gewählte Farbe.")
                                 : QString());
    useColor_->setChecked(state_.areaUseColor());
    colorWell_->setColor(state_.areaColor());
    colorWell_->setToolTip(brush || replace ? loc("Farbe für Pinsel und Ersetzen. ⌥-Klick ins Bild übernimmt eine Farbe.")
                                            : QString());

    const bool selection = state_.familyPoint().has_value();
    // A count of one has its own text, since the plural form would be wrong for it.
    familyCountText_->setText(state_.familyCount() == 1 ? loc("1 Bildpunkt")
                                                         : locf("%@ Bildpunkte", {state_.familyCount()}));
    apply_->setText(loc("Anwenden"));
    apply_->setToolTip(loc("Macht die markierte Auswahl zu einem Ton bzw. färbt sie ein."));
    discard_->setText(loc("Verwerfen"));
    clickHint_->setText(loc("Ins Bild klicken"));

    const QSet<const QWidget*> shown =
        controlsShownIn(mode, {selection, state_.brushSmart(), state_.areaUseColor()});
    // The mode row and the two take-back buttons are missing from this list because
    // controlsShownIn includes them in each mode, so they are never hidden.
    for (QWidget* control : {static_cast<QWidget*>(familyKind_), static_cast<QWidget*>(familyConnected_),
                             familyToleranceRow_, driftRow_, brushSizeRow_, static_cast<QWidget*>(brushSmart_),
                             editToleranceRow_, static_cast<QWidget*>(useColor_), static_cast<QWidget*>(colorWell_),
                             familySelectionRow_, static_cast<QWidget*>(clickHint_)})
        control->setVisible(shown.contains(control));

    // Without edits there is nothing to take back. The connection to areaEditsChanged keeps this
    // up to date after each edit.
    const bool hasEdits = !projectVM_.areaEdits().empty();
    takeBackLast_->setText(loc("Zurück"));
    takeBackLast_->setToolTip(loc("Nimmt den letzten Eingriff (Fläche, Pinselstrich, Ersetzen) zurück."));
    takeBackLast_->setEnabled(hasEdits);
    takeBackAll_->setText(loc("Alle"));
    takeBackAll_->setToolTip(loc("Nimmt alle Eingriffe von Hand zurück."));
    takeBackAll_->setEnabled(hasEdits);
    // Has to be reached on each path: a return before this line would leave the guard on, and the
    // sliders and boxes would no longer write to the state.
    refreshing_ = false;
}

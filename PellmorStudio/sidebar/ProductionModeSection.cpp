/*
 * Shows the production options of the project as check boxes, a picker and two length fields, and
 * passes each change straight to the view model, or to the sidebar's bound values for the kind of
 * registration mark. The section keeps no copy of an option: refresh() reads them all back, sets
 * the words in the current language and decides which rows are enabled or visible. A change with
 * side effects on other options therefore shows fully only after the next refresh(). Split,
 * adhesive and bleach also start a new separation from here.
 */
#include "sidebar/ProductionModeSection.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "kit/DeferredNumberField.h"
#include "kit/LanguageService.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// The name serves as object name only; the visible text comes from refresh().
QCheckBox* checkbox(const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(sidebarFont(11));
    return box;
}

// A millimetre property of the view model in the shown unit; a typed value goes back in millimetres, a
// negative one or not a number as 0.
Binding<double> viewModelLength(std::function<double()> get, std::function<void(double)> set)
{
    // The unit is looked up at each call, not when the binding is made, so one binding serves both
    // units: 50.8 mm reads as 2 in inches and as 50.8 in millimetres.
    return {[get] { return unitInchEnabled() ? get() / mmPerInch : get(); },
            [set](double shown) {
                // Converted first, then checked: 2 typed in inches is stored as 50.8 mm, and -1 as
                // 0 in either unit. The separate test for not a number is needed because such a
                // value compares false with 0 and would pass.
                const double mm = unitInchEnabled() ? shown * mmPerInch : shown;
                set(std::isnan(mm) || mm < 0 ? 0.0 : mm);
            }};
}

// Creates caption, field and unit label and hands them out through the pointer references, so the
// caller can fill its members in one call. Both labels are still empty; the returned row owns all
// three, and hiding it hides them together.
QWidget* lengthRow(QLabel*& caption, DeferredNumberField*& field, QLabel*& unit, Binding<double> value, int width,
                   QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    caption = makeCaption(row);
    field = new DeferredNumberField(std::move(value), 3, row);
    field->setFixedWidth(width);
    unit = makeCaption(row);
    layout->addWidget(caption);
    layout->addWidget(field);
    layout->addWidget(unit);
    layout->addStretch(1);
    return row;
}

}  // namespace

// The panel is only stored, not made the Qt parent, and it must outlive the section, as the
// handlers below reach through it.
ProductionModeSection::ProductionModeSection(SidebarControlsView& panel) : panel_(panel)
{
    setObjectName(QStringLiteral("productionModeSection"));
    setFont(sidebarFont(11));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    split_ = checkbox("split", this);
    hole_ = checkbox("hole", this);
    grid->addWidget(split_, 0, 0);
    grid->addWidget(hole_, 0, 1);

    subFoilRow_ = new QWidget(this);
    auto* subFoilLayout = new QHBoxLayout(subFoilRow_);
    subFoilLayout->setContentsMargins(0, 0, 0, 0);
    subFoilLayout->setSpacing(6);
    subFoilCaption_ = makeCaption(subFoilRow_);
    subFoil_ = new UniformMenuPicker(64, subFoilRow_);
    subFoil_->setObjectName(QStringLiteral("subFoilPicker"));
    subFoilLayout->addWidget(subFoilCaption_);
    subFoilLayout->addWidget(subFoil_);
    // A row alone in its line may reach into the second column, which keeps the grid narrow enough for the
    // sidebar in every language.
    grid->addWidget(subFoilRow_, 1, 0, 1, 2);

    passmarks_ = checkbox("passmarks", this);
    grid->addWidget(passmarks_, 2, 0, 1, 2);
    adhesive_ = checkbox("adhesive", this);
    weeding_ = checkbox("weeding", this);
    grid->addWidget(adhesive_, 3, 0);
    grid->addWidget(weeding_, 3, 1);
    bleach_ = checkbox("bleach", this);
    engrave_ = checkbox("engrave", this);
    grid->addWidget(bleach_, 4, 0);
    grid->addWidget(engrave_, 4, 1);

    // The bindings and handlers below capture this reference and not a copy, so the view model has
    // to live as long as the section.
    StencilProjectViewModel& vm = panel_.projectVM();
    gridRow_ = lengthRow(gridCaption_, grid_, gridUnit_,
                         viewModelLength([&vm] { return vm.weedingGridMM(); }, [&vm](double mm) { vm.setWeedingGridMM(mm); }),
                         52, this);
    grid_->setObjectName(QStringLiteral("weedingGrid"));
    gridUnit_->setObjectName(QStringLiteral("weedingGridUnit"));
    grid->addWidget(gridRow_, 5, 0, 1, 2);
    gapRow_ = lengthRow(gapCaption_, gap_, gapUnit_,
                        viewModelLength([&vm] { return vm.weedingGapMM(); }, [&vm](double mm) { vm.setWeedingGapMM(mm); }),
                        44, this);
    gap_->setObjectName(QStringLiteral("weedingGap"));
    grid->addWidget(gapRow_, 6, 0, 1, 2);

    // These handlers listen to clicked, which Qt emits for the user's action but not for
    // setChecked(). So refresh() can set the ticks without writing to the model or starting a
    // separation.
    connect(split_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        // The mode is stored first, since the recalculation has to find the new value.
        vm.setSplitMode(on);
        panel_.triggerRecalculate();
    });
    connect(hole_, &QCheckBox::clicked, this, [this](bool on) { panel_.bound().setPassmarkTypeHole(on); });
    connect(passmarks_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setPassmarksEnabled(on); });
    connect(adhesive_, &QCheckBox::clicked, this, [this](bool on) { setExclusiveMode(true, on); });
    connect(bleach_, &QCheckBox::clicked, this, [this](bool on) { setExclusiveMode(false, on); });
    connect(weeding_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setEnableWeedingLines(on); });
    connect(engrave_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setEnableEngraveText(on); });
}

// Handles both modes: `adhesive` tells which box was clicked, true for adhesive and false for
// bleach, and `on` its new state. The other boxes are not touched here; their ticks follow in
// refresh().
void ProductionModeSection::setExclusiveMode(bool adhesive, bool on)
{
    StencilProjectViewModel& vm = panel_.projectVM();
    if (adhesive)
        vm.setIsAdhesive(on);
    else
        vm.setIsBleachMode(on);
    // Only switching on clears the other options, and switching off does not bring them back: with
    // split on, ticking adhesive clears split, and unticking it leaves split off.
    if (on) {
        if (adhesive)
            vm.setIsBleachMode(false);
        else
            vm.setIsAdhesive(false);
        vm.setSplitMode(false);
        vm.setPassmarksEnabled(false);
    }
    // Runs after all flags are set, so the separation does not start from a state with both modes
    // on.
    panel_.triggerRecalculate();
}

// Can be called at any time, as it only reads the project. Words are set anew each time, so a
// change of language needs no other step.
void ProductionModeSection::refresh()
{
    StencilProjectViewModel& vm = panel_.projectVM();
    split_->setText(loc("Split (A/B)"));
    split_->setToolTip(loc("Teilt jede Ebene in Folie A und B mit versetzten Stegen, damit Stege beim Sprühen überdeckt werden."));
    split_->setChecked(vm.splitMode());
    hole_->setText(loc("Bohrung"));
    hole_->setToolTip(loc("Passmarken als Bohrung statt als Kreuz."));
    hole_->setChecked(panel_.bound().passmarkTypeHole());

    subFoilCaption_->setText(loc("Folien je Teil:"));
    subFoilRow_->setToolTip(loc("Verteilt die Öffnungen jeder Folie auf mehrere Teilfolien (A1, A2 … / B1, B2 …), damit die Folien bei vielen Löchern steifer bleiben. Keine neuen Stege, jede Öffnung bleibt ganz."));
    // The picker offers eight values: 1, worded as off because a film then stays in one part, and
    // the numbers 2 to 8.
    std::vector<std::pair<int, QString>> counts{{1, loc("Aus")}};
    for (int count = 2; count <= 8; ++count) counts.emplace_back(count, QString::number(count));
    // Bound again at each refresh because the word for 1 depends on the language.
    subFoil_->bind(Binding<int>{[&vm] { return vm.subFoilCount(); }, [&vm](int count) { vm.setSubFoilCount(count); }},
                   counts);
    // Disabled in either single-film mode, but the chosen count stays in the model and applies
    // again when the mode is left.
    subFoilRow_->setEnabled(!vm.isAdhesive() && !vm.isBleachMode());

    passmarks_->setText(loc("Passmarken"));
    passmarks_->setToolTip(loc("Schneidet Passmarken (Kreuze oder Bohrungen) in die Ecken. Bei Klebefolie und Bleach wird die Option automatisch abgewählt, da nur eine Folie bzw. Schablone verwendet wird."));
    passmarks_->setChecked(vm.passmarksEnabled());
    adhesive_->setText(loc("Klebefolie"));
    adhesive_->setToolTip(loc("Modus für Klebe-/Maskierfolie: eine Folie ohne Stege."));
    adhesive_->setChecked(vm.isAdhesive());
    weeding_->setText(loc("Entgitterhilfe"));
    weeding_->setToolTip(loc("Fügt Hilfslinien hinzu, die das Entgittern erleichtern."));
    weeding_->setChecked(vm.enableWeedingLines());
    bleach_->setText(loc("Bleach-Modus"));
    bleach_->setToolTip(loc("Invertierte Logik für Bleach-Textil (dunkle Shirts)."));
    bleach_->setChecked(vm.isBleachMode());
    engrave_->setText(loc("Gravur-Text"));
    engrave_->setToolTip(loc("Graviert Ebenennummer und Name in die Folie."));
    engrave_->setChecked(vm.enableEngraveText());

    const QString unit = unitInchEnabled() ? QStringLiteral("in") : QStringLiteral("mm");
    // Both conditions are needed: with the weeding aid ticked outside adhesive mode, grid and
    // clearance stay hidden although their values are kept.
    const bool weedingRows = vm.enableWeedingLines() && vm.isAdhesive();
    gridCaption_->setText(loc("Entgitter-Raster:"));
    gridRow_->setToolTip(loc("Kantenlänge der Entgitter-Felder. Die Rasterlinien teilen große Flächen in kleine, einzeln entgitterbare Felder."));
    // Field and unit label are renewed in the same pass; after a change of unit, a label set alone
    // would show the old number with the wrong unit.
    grid_->refresh();
    gridUnit_->setText(unit);
    gridRow_->setVisible(weedingRows);
    gapCaption_->setText(loc("Sicherheitsabstand:"));
    gapRow_->setToolTip(loc("Mindestabstand, den Entgitterlinien parallel zu Motivlinien einhalten. Sie dürfen auf Motivlinien treffen, aber nicht so nah daneben verlaufen, dass die Folie bei stumpfem Messer reißt."));
    gap_->refresh();
    gapUnit_->setText(unit);
    gapRow_->setVisible(weedingRows);
}

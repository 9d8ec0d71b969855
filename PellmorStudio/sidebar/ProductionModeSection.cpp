#include "sidebar/ProductionModeSection.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "kit/LanguageService.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarLook.h"
#include "sidebar/SidebarPreferences.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

QCheckBox* checkbox(const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->setFont(sidebarFont(11));
    return box;
}

// A length of the view model in the shown unit.
double shownLength(double mm) { return storedUnitInch() ? mm / 25.4 : mm; }

// A typed length back to millimetres; negative or not a number becomes 0.
double storedLength(double shown)
{
    const double mm = storedUnitInch() ? shown * 25.4 : shown;
    return std::isnan(mm) || mm < 0 ? 0.0 : mm;
}

QWidget* lengthRow(QLabel*& caption, NumberField*& field, QLabel*& unit, int width, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    caption = makeCaption(row);
    field = new NumberField(width, 3, row);
    unit = makeCaption(row);
    layout->addWidget(caption);
    layout->addWidget(field);
    layout->addWidget(unit);
    layout->addStretch(1);
    return row;
}

}  // namespace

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
    subFoil_ = new MenuPicker(64, subFoilRow_);
    subFoil_->setObjectName(QStringLiteral("subFoilPicker"));
    subFoilLayout->addWidget(subFoilCaption_);
    subFoilLayout->addWidget(subFoil_);
    grid->addWidget(subFoilRow_, 1, 0);

    passmarks_ = checkbox("passmarks", this);
    grid->addWidget(passmarks_, 2, 0);
    adhesive_ = checkbox("adhesive", this);
    weeding_ = checkbox("weeding", this);
    grid->addWidget(adhesive_, 3, 0);
    grid->addWidget(weeding_, 3, 1);
    bleach_ = checkbox("bleach", this);
    engrave_ = checkbox("engrave", this);
    grid->addWidget(bleach_, 4, 0);
    grid->addWidget(engrave_, 4, 1);

    gridRow_ = lengthRow(gridCaption_, grid_, gridUnit_, 52, this);
    grid_->setObjectName(QStringLiteral("weedingGrid"));
    gridUnit_->setObjectName(QStringLiteral("weedingGridUnit"));
    grid->addWidget(gridRow_, 5, 0, 1, 2);
    gapRow_ = lengthRow(gapCaption_, gap_, gapUnit_, 44, this);
    gap_->setObjectName(QStringLiteral("weedingGap"));
    grid->addWidget(gapRow_, 6, 0, 1, 2);

    StencilProjectViewModel& vm = panel_.projectVM();
    connect(split_, &QCheckBox::clicked, this, [this, &vm](bool on) {
        vm.setSplitMode(on);
        panel_.triggerRecalculate();
    });
    connect(hole_, &QCheckBox::clicked, this, [this](bool on) { panel_.bound().setPassmarkTypeHole(on); });
    connect(subFoil_, &MenuPicker::valueChosen, this, [&vm](const QVariant& value) { vm.setSubFoilCount(value.toInt()); });
    connect(passmarks_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setPassmarksEnabled(on); });
    connect(adhesive_, &QCheckBox::clicked, this, [this](bool on) { setExclusiveMode(true, on); });
    connect(bleach_, &QCheckBox::clicked, this, [this](bool on) { setExclusiveMode(false, on); });
    connect(weeding_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setEnableWeedingLines(on); });
    connect(engrave_, &QCheckBox::clicked, this, [&vm](bool on) { vm.setEnableEngraveText(on); });
    connect(grid_, &NumberField::valueCommitted, this, [&vm](double shown) { vm.setWeedingGridMM(storedLength(shown)); });
    connect(gap_, &NumberField::valueCommitted, this, [&vm](double shown) { vm.setWeedingGapMM(storedLength(shown)); });
}

void ProductionModeSection::setExclusiveMode(bool adhesive, bool on)
{
    StencilProjectViewModel& vm = panel_.projectVM();
    if (adhesive)
        vm.setIsAdhesive(on);
    else
        vm.setIsBleachMode(on);
    if (on) {
        if (adhesive)
            vm.setIsBleachMode(false);
        else
            vm.setIsAdhesive(false);
        vm.setSplitMode(false);
        vm.setPassmarksEnabled(false);
    }
    panel_.triggerRecalculate();
}

void ProductionModeSection::refresh()
{
    const StencilProjectViewModel& vm = panel_.projectVM();
    split_->setText(loc("Split (A/B)"));
    split_->setToolTip(loc("Teilt jede Ebene in Folie A und B mit versetzten Stegen, damit Stege beim Sprühen überdeckt werden."));
    split_->setChecked(vm.splitMode());
    hole_->setText(loc("Bohrung"));
    hole_->setToolTip(loc("Passmarken als Bohrung statt als Kreuz."));
    hole_->setChecked(panel_.bound().passmarkTypeHole());

    subFoilCaption_->setText(loc("Folien je Teil:"));
    subFoilRow_->setToolTip(loc("Verteilt die Öffnungen jeder Folie auf mehrere Teilfolien (A1, A2 … / B1, B2 …), damit die Folien bei vielen Löchern steifer bleiben. Keine neuen Stege, jede Öffnung bleibt ganz."));
    std::vector<std::pair<QVariant, QString>> counts{{1, loc("Aus")}};
    for (int count = 2; count <= 8; ++count) counts.emplace_back(count, QString::number(count));
    subFoil_->setOptions(counts, int(vm.subFoilCount()));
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

    const QString unit = storedUnitInch() ? QStringLiteral("in") : QStringLiteral("mm");
    const bool weedingRows = vm.enableWeedingLines() && vm.isAdhesive();
    gridCaption_->setText(loc("Entgitter-Raster:"));
    gridRow_->setToolTip(loc("Kantenlänge der Entgitter-Felder. Die Rasterlinien teilen große Flächen in kleine, einzeln entgitterbare Felder."));
    grid_->setValue(shownLength(vm.weedingGridMM()));
    gridUnit_->setText(unit);
    gridRow_->setVisible(weedingRows);
    gapCaption_->setText(loc("Sicherheitsabstand:"));
    gapRow_->setToolTip(loc("Mindestabstand, den Entgitterlinien parallel zu Motivlinien einhalten. Sie dürfen auf Motivlinien treffen, aber nicht so nah daneben verlaufen, dass die Folie bei stumpfem Messer reißt."));
    gap_->setValue(shownLength(vm.weedingGapMM()));
    gapUnit_->setText(unit);
    gapRow_->setVisible(weedingRows);
}

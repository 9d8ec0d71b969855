#include "window/MainWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/BoolChoiceSegments.h"
#include "kit/CollapsibleBox.h"
#include "kit/DeferredNumberField.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"
#include "kit/SectionStyles.h"
#include "kit/SubstrateBackdrop.h"
#include "kit/UniformMenuPicker.h"
#include "kit/UnitFormat.h"

using stencil::SubstrateBackground;

namespace {

QWidget* row(QWidget* parent, const QString& caption, QWidget* control)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(caption, line);
    layout->addWidget(label, 1);
    control->setParent(line);
    layout->addWidget(control);
    return line;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pellmor Studio"));
    openSections_ = {QStringLiteral("VORLAGE & ANSICHT")};
    buildPlaceholder();
    resize(1200, 800);
}

void MainWindow::buildPlaceholder()
{
    auto* central = new QWidget(this);
    auto* split = new QHBoxLayout(central);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* scroll = new QScrollArea(central);
    scroll->setWidgetResizable(true);
    scroll->setFixedWidth(340);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* column = new QWidget(scroll);
    column->setAutoFillBackground(true);
    QPalette sidebar = column->palette();
    sidebar.setColor(QPalette::Window, sidebarBackground());
    column->setPalette(sidebar);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(8);
    const Binding<QSet<QString>> open = Binding<QSet<QString>>::of(openSections_);

    // Template and view: buttons and the picture picker.
    auto* view = new QWidget;
    auto* viewColumn = new QVBoxLayout(view);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    auto* load = new SectionButton(loc("Bild laden"), SectionButton::Kind::prominent, view);
    auto* reset = new SectionButton(loc("Reset"), SectionButton::Kind::standard, view);
    auto* preview = new SectionButton(loc("Vorschau / Farben"), SectionButton::Kind::toggle, view);
    preview->setChecked(true);
    buttons->addWidget(load);
    buttons->addWidget(reset);
    buttons->addWidget(preview);
    viewColumn->addLayout(buttons);
    auto* substrate = new UniformMenuPicker(170);
    std::vector<std::pair<int, QString>> grounds;
    for (int i = 0; i <= int(SubstrateBackground::custom); ++i)
        grounds.emplace_back(i, substrateDisplayName(SubstrateBackground(i)));
    substrate->bind(Binding<int>::of(substrateIndex_), grounds);
    connect(substrate, &UniformMenuPicker::chosen, this, [this] {
        if (backdrop_) backdrop_->setSubstrate(SubstrateBackground(substrateIndex_));
    });
    viewColumn->addWidget(row(view, loc("Malgrund"), substrate));
    boxes_ << new CollapsibleBox(QStringLiteral("VORLAGE & ANSICHT"), open, LOC_NOOP("Bild laden"),
                                 QStringLiteral("square.and.arrow.up"), view, column);

    // Geometry: unit-aware number fields.
    auto* geometry = new QWidget;
    auto* geometryColumn = new QVBoxLayout(geometry);
    geometryColumn->setContentsMargins(0, 0, 0, 0);
    auto* width = new DeferredNumberField(unitLengthBinding(Binding<double>::of(motifWidthMM_)), 2);
    width->setFixedWidth(80);
    geometryColumn->addWidget(row(geometry, loc("Motivbreite / Rahmen"), width));
    auto* bridge = new DeferredNumberField(pixelLengthBinding(Binding<double>::of(bridgeWidthPx_)), 2);
    bridge->setFixedWidth(80);
    geometryColumn->addWidget(row(geometry, loc("Stegbreite / Steg-Stil"), bridge));
    auto* range = new QLabel(formatRange(0, 2), geometry);
    geometryColumn->addWidget(row(geometry, loc("Overcut"), range));
    boxes_ << new CollapsibleBox(QStringLiteral("GEOMETRIE & PASSMARKEN"), open, LOC_NOOP("Motivbreite / Rahmen"),
                                 QStringLiteral("square.and.arrow.up"), geometry, column);

    // Workshop: the segmented choice and a captioned field.
    auto* workshop = new QWidget;
    auto* workshopColumn = new QVBoxLayout(workshop);
    workshopColumn->setContentsMargins(0, 0, 0, 0);
    workshopColumn->addWidget(new SegmentedBoolPicker(
        Binding<bool>::of(widen_), boolChoiceSegments(LOC_NOOP("Verschmelzen"), LOC_NOOP("Verbreitern")), workshop));
    workshopColumn->addWidget(labeledNumberField(loc("Mindest-Stegbreite"), Binding<double>::of(tileWidthMM_), workshop));
    boxes_ << new CollapsibleBox(QStringLiteral("WERKSTATT"), open, LOC_NOOP("Analyse starten"),
                                 QStringLiteral("square.and.arrow.up"), workshop, column);

    for (CollapsibleBox* box : boxes_) stack->addWidget(box);
    stack->addStretch(1);
    scroll->setWidget(column);
    split->addWidget(scroll);

    backdrop_ = new SubstrateBackdrop(SubstrateBackground::white, QColor(200, 200, 200), central);
    split->addWidget(backdrop_, 1);
    setCentralWidget(central);
}

bool MainWindow::showScreenshotState(const QString& state)
{
    if (state == QLatin1String("kit")) return true;
    if (state == QLatin1String("kit-open")) {
        openSections_ = {QStringLiteral("VORLAGE & ANSICHT"), QStringLiteral("GEOMETRIE & PASSMARKEN"),
                         QStringLiteral("WERKSTATT")};
        for (CollapsibleBox* box : boxes_) box->refresh();
        return true;
    }
    if (state == QLatin1String("kit-help")) {
        setAllSectionInfos(true);
        return showScreenshotState(QStringLiteral("kit-open"));
    }
    const std::pair<const char*, SubstrateBackground> grounds[] = {
        {"backdrop-wood", SubstrateBackground::wood}, {"backdrop-canvas", SubstrateBackground::canvas},
        {"backdrop-metal", SubstrateBackground::metal}, {"backdrop-black", SubstrateBackground::black},
        {"backdrop-walnut", SubstrateBackground::walnut}};
    for (const auto& [name, ground] : grounds) {
        if (state == QLatin1String(name)) {
            substrateIndex_ = int(ground);
            backdrop_->setSubstrate(ground);
            return true;
        }
    }
    return false;
}

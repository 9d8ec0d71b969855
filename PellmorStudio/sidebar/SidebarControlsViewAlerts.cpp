// The panel's two library sheets and two alerts, and the operations behind them: applying a material
// profile, resetting every setting and saving a settings template.

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <climits>
#include <cmath>

#include "StencilCore/model/SettingsTemplate.h"
#include "StencilCore/model/SubstrateFormats.h"
#include "kit/GoOnQuestion.h"
#include "kit/LanguageService.h"
#include "kit/NameTrimming.h"
#include "sidebar/MaterialManagerSheet.h"
#include "sidebar/PaletteManagerSheet.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "viewmodel/ViewModelSettings.h"

namespace {

// Whole reference pixels of a stored profile value: clamped while still a floating-point number, then
// truncated toward zero. A value that is no number gives nothing, so the project keeps its own.
std::optional<int> wholePixels(double value, double low, double high)
{
    if (!std::isfinite(value)) return std::nullopt;
    return int(std::trunc(std::clamp(value, low, high)));
}

}  // namespace

void SidebarControlsView::applySelectedPreset() { applyPreset(bound_.selectedPreset()); }

void SidebarControlsView::applyPreset(const stencil::MaterialPreset& preset)
{
    projectVM_.setBridgeWidth(preset.bridgeWidth);
    if (const std::optional<int> bleed = wholePixels(preset.bleed, 0, 4)) projectVM_.setBleedPx(*bleed);
    if (const std::optional<int> clean = wholePixels(preset.cleanVal, INT_MIN, INT_MAX)) projectVM_.setCleanVal(*clean);
    bound_.setFrameMarginMM(preset.frameMarginMM);
    triggerRecalculate();
}

void SidebarControlsView::resetAllSettings()
{
    const QScopedValueRollback<bool> resetting(resettingSettings_, true);
    StencilProjectViewModel& vm = projectVM_;
    // The defaults of the one settings record; the custom format size, the minimum web and the spray values
    // are left as they are. The painting ground follows the sidebar's choice of it.
    using ViewModelSettings::Field;
    const stencil::SettingValues& d = stencil::SettingValues::defaults();
    ViewModelSettings::apply(vm, d,
                             ViewModelSettings::Fields::all().remove(
                                 {Field::substrate, Field::formatCustomW, Field::formatCustomH, Field::minWebMM,
                                  Field::spraySimEnabled, Field::spraySoftness, Field::sprayGrain, Field::spraySpatter,
                                  Field::sprayFlow, Field::sprayGunID, Field::spraySeed, Field::motifWidthMM,
                                  Field::frameMarginMM}));
    vm.setMaskStrokes({});
    vm.setLayerNames({});
    vm.setAdhesiveSelection({});
    bound_.setMotifWidthMM(d.motifWidthMM);
    bound_.setFrameMarginMM(d.frameMarginMM);
    bound_.setPassmarkSizeMM(d.passmarkSizeMM);
    bound_.setHoleDiameterMM(d.holeDiameterMM);
    bound_.setPassmarkTypeHole(d.passmarkTypeHole);
    bound_.setSelectedSubstrate(d.substrate);
    ViewModelSettings::apply(vm, d, {Field::substrate});
    // Only the choice: the reset's own bleed, clean value, bridge width and margin stand.
    if (!materialMgr_.presets().empty()) bound_.setSelectedPreset(materialMgr_.presets().front());
    bound_.setBridgeToolActive(false);
    vm.setBridgeStartPoint(std::nullopt);
    resetZoom();
    triggerRecalculate();
}

void SidebarControlsView::saveTemplate()
{
    const QString name = trimmedBlanksAndTabs(newTemplateName_);
    if (name.isEmpty()) return;
    // The sizes and the painting ground as the sidebar shows them.
    stencil::SettingValues values = ViewModelSettings::current(projectVM_);
    values.motifWidthMM = bound_.motifWidthMM();
    values.frameMarginMM = bound_.frameMarginMM();
    values.substrate = bound_.selectedSubstrate();
    stencil::SettingsTemplate settings = stencil::SettingsTemplate::capturing(values);
    settings.id = stencil::Uuid::random();
    settings.name = name.toStdString();
    templateMgr_->add(settings);
}

void SidebarControlsView::hostSheetsAndAlerts()
{
    // A flag set while its sheet or alert is up changes nothing; the platform clears it on close.
    const auto presentOnSet = [this](void (SidebarControlsView::*present)()) {
        return [this, present](bool show) {
            if (!show || presenting_) return;
            const QScopedValueRollback<bool> busy(presenting_, true);
            (this->*present)();
        };
    };
    connect(this, &SidebarControlsView::showMaterialManagerSheetChanged, this,
            presentOnSet(&SidebarControlsView::presentMaterialManagerSheet));
    connect(this, &SidebarControlsView::showPaletteManagerSheetChanged, this,
            presentOnSet(&SidebarControlsView::presentPaletteManagerSheet));
    connect(this, &SidebarControlsView::showResetAlertChanged, this,
            presentOnSet(&SidebarControlsView::presentResetAlert));
    connect(this, &SidebarControlsView::showSaveTemplateAlertChanged, this,
            presentOnSet(&SidebarControlsView::presentSaveTemplateAlert));
}

void SidebarControlsView::presentMaterialManagerSheet()
{
    MaterialManagerSheet sheet(materialMgr_, bound_, [this] { applySelectedPreset(); }, this);
    sheet.exec();
    setShowMaterialManagerSheet(false);
}

void SidebarControlsView::presentPaletteManagerSheet()
{
    PaletteManagerSheet sheet(paletteMgr_, this);
    sheet.exec();
    setShowPaletteManagerSheet(false);
}

void SidebarControlsView::presentResetAlert()
{
    GoOnQuestion question;
    question.objectName = QStringLiteral("resetAlert");
    question.text = loc("Alles zurücksetzen?");
    question.details = loc("Alle Einstellungen, manuellen Stege, Ebenennamen und Maskenstriche gehen auf die "
                           "Grundwerte zurück. Das Bild bleibt geladen.");
    question.action = loc("Zurücksetzen");
    question.actionName = QStringLiteral("reset");
    question.actionRole = QMessageBox::DestructiveRole;
    const bool reset = askToGoOn(this, question);
    setShowResetAlert(false);
    if (reset) resetAllSettings();
}

void SidebarControlsView::presentSaveTemplateAlert()
{
    QInputDialog alert(this);
    alert.setObjectName(QStringLiteral("saveTemplateAlert"));
    alert.setWindowModality(Qt::WindowModal);
    alert.setWindowTitle(loc("Voreinstellung speichern"));
    alert.setLabelText(loc("Speichert Schichten, Glättung, Stege, Malgrund, Maße und weitere Einstellungen unter "
                           "diesem Namen."));
    alert.setInputMode(QInputDialog::TextInput);
    alert.setOkButtonText(loc("Sichern"));
    alert.setCancelButtonText(loc("Abbrechen"));
    alert.setTextValue(newTemplateName_);
    if (auto* field = alert.findChild<QLineEdit*>()) {
        field->setObjectName(QStringLiteral("templateName"));
        field->setPlaceholderText(loc("Name"));
    }
    connect(&alert, &QInputDialog::textValueChanged, this, &SidebarControlsView::setNewTemplateName);
    const bool confirmed = alert.exec() == QDialog::Accepted;
    setShowSaveTemplateAlert(false);
    if (confirmed) saveTemplate();
}

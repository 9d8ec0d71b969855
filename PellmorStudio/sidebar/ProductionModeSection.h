#pragma once
// Content of the section "FERTIGUNGS-MODUS": split films, part-films, registration marks and their kind,
// adhesive and bleach modes (which exclude each other), the weeding aid with its grid and clearance, and
// engraved labels.

#include <QWidget>

class QCheckBox;
class QLabel;
class DeferredNumberField;
class UniformMenuPicker;
class SidebarControlsView;

class ProductionModeSection : public QWidget {
    Q_OBJECT
public:
    explicit ProductionModeSection(SidebarControlsView& panel);

    void refresh();

private:
    // Switching adhesive or bleach mode on turns the other mode, split mode and registration marks off;
    // either way the separation runs again.
    void setExclusiveMode(bool adhesive, bool on);

    SidebarControlsView& panel_;
    QCheckBox* split_;
    QCheckBox* hole_;
    QWidget* subFoilRow_;
    QLabel* subFoilCaption_;
    UniformMenuPicker* subFoil_;
    QCheckBox* passmarks_;
    QCheckBox* adhesive_;
    QCheckBox* weeding_;
    QCheckBox* bleach_;
    QCheckBox* engrave_;
    QWidget* gridRow_;
    QLabel* gridCaption_;
    DeferredNumberField* grid_;
    QLabel* gridUnit_;
    QWidget* gapRow_;
    QLabel* gapCaption_;
    DeferredNumberField* gap_;
    QLabel* gapUnit_;
};

#pragma once
// Content of the section "MATERIAL & PROFILE": painting ground and its tolerance, the ground's format and
// weave, background removal, the material profile, the palette and the contour tracer.

#include <QWidget>

#include "StencilCore/model/MaterialPreset.h"

class QCheckBox;
class QLabel;
class QToolButton;
class MenuPicker;
class NumberField;
class RecomputingSlider;
class SegmentedChoice;
class SidebarControlsView;

class MaterialProfileSection : public QWidget {
    Q_OBJECT
public:
    explicit MaterialProfileSection(SidebarControlsView& panel);

    void refresh();
    // Copies a profile's bridge width, bleed, detail cleaning and frame margin into the project, then
    // recomputes.
    void applyMaterialProfile(const stencil::MaterialPreset& preset);

private:
    void refreshFormatRows();
    void refreshPickers();

    SidebarControlsView& panel_;
    QLabel* substrateCaption_;
    MenuPicker* substrate_;
    QWidget* toleranceRow_;
    QLabel* toleranceCaption_;
    RecomputingSlider* tolerance_;
    QLabel* toleranceValue_;
    QLabel* formatCaption_;
    MenuPicker* format_;
    QWidget* orientationRow_;
    SegmentedChoice* orientation_;
    QLabel* formatSize_;
    QWidget* customSizeRow_;
    QLabel* customSizeCaption_;
    NumberField* customWidth_;
    NumberField* customHeight_;
    QWidget* weaveRow_;
    QLabel* weaveCaption_;
    SegmentedChoice* weave_;
    QCheckBox* removeBackground_;
    QCheckBox* illustrationMode_;
    QWidget* maskRow_;
    QLabel* maskCaption_;
    RecomputingSlider* maskGrow_;
    QLabel* maskValue_;
    QLabel* materialCaption_;
    MenuPicker* material_;
    QToolButton* manageMaterials_;
    QLabel* paletteCaption_;
    MenuPicker* palette_;
    QToolButton* managePalettes_;
    QLabel* tracerCaption_;
    MenuPicker* tracer_;
};

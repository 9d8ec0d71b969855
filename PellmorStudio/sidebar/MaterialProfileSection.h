#pragma once
// Content of the section "MATERIAL & PROFILE": painting ground and its tolerance, the ground's format and
// weave, background removal, the material profile, the palette and the contour tracer.

#include <QWidget>

#include "StencilCore/model/MaterialPreset.h"

class QCheckBox;
class QLabel;
class QToolButton;
class DeferredNumberField;
class RecomputingSlider;
class SegmentedBoolPicker;
class SegmentedChoice;
class UniformMenuPicker;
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
    UniformMenuPicker* substrate_;
    QWidget* toleranceRow_;
    QLabel* toleranceCaption_;
    RecomputingSlider* tolerance_;
    QLabel* toleranceValue_;
    QLabel* formatCaption_;
    UniformMenuPicker* format_;
    QWidget* orientationRow_;
    SegmentedBoolPicker* orientation_;
    QLabel* formatSize_;
    QWidget* customSizeRow_;
    QLabel* customSizeCaption_;
    DeferredNumberField* customWidth_;
    DeferredNumberField* customHeight_;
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
    UniformMenuPicker* material_;
    QToolButton* manageMaterials_;
    QLabel* paletteCaption_;
    UniformMenuPicker* palette_;
    QToolButton* managePalettes_;
    QLabel* tracerCaption_;
    UniformMenuPicker* tracer_;
};

#pragma once
// Two boxes of the workshop results: the spraying order (does a light colour land on a darker one, and
// how much less would light-to-dark give; reorder on request) and the weak-spot repair (merge thin webs
// away or widen them to the minimum width).

#include <QString>
#include <QWidget>

#include "StencilCore/model/AnalysisRecords.h"

class QLabel;
class QVBoxLayout;
class SectionButton;
class SegmentedBoolPicker;
class SidebarControlsView;

class SprayingOrderBox : public QWidget {
    Q_OBJECT
public:
    explicit SprayingOrderBox(SidebarControlsView& panel, QWidget* parent = nullptr);
    void refresh(const stencil::WorkshopAnalysis& analysis);
    // Risks up to this many mm² count as none.
    static constexpr double negligibleRiskMM2 = 0.5;

private:
    void applyLightToDark();

    SidebarControlsView& panel_;
    QLabel* title_;
    QLabel* verdict_;
    SectionButton* reorder_;
};

class WeakSpotFixBox : public QWidget {
    Q_OBJECT
public:
    explicit WeakSpotFixBox(SidebarControlsView& panel, QWidget* parent = nullptr);
    void refresh();
    SegmentedBoolPicker* modePicker() const { return mode_; }

private:
    void rebuildModePicker();

    SidebarControlsView& panel_;
    QVBoxLayout* column_;
    QLabel* title_;
    SegmentedBoolPicker* mode_ = nullptr;
    QString modeLanguage_;
    SectionButton* fix_;
    QLabel* note_;
};

#pragma once
// Content of the section "GEOMETRIE & PASSMARKEN": motif width and frame, bridge width, style, stability
// and longest bridge, registration-mark size and the plotter overcut.

#include <QWidget>

class QCheckBox;
class QLabel;
class DeferredNumberField;
class RecomputingSlider;
class UniformMenuPicker;
class SidebarControlsView;

class GeometrySection : public QWidget {
    Q_OBJECT
public:
    explicit GeometrySection(SidebarControlsView& panel);

    void refresh();

private:
    SidebarControlsView& panel_;
    QLabel* motifTitle_;
    QLabel* motifRange_;
    DeferredNumberField* motifWidth_;
    QLabel* frameTitle_;
    QLabel* frameRange_;
    DeferredNumberField* frameMargin_;
    QLabel* bridgeTitle_;
    QLabel* bridgeRange_;
    DeferredNumberField* bridgeWidth_;
    QLabel* styleTitle_;
    QLabel* styleDetail_;
    UniformMenuPicker* bridgeStyle_;
    QWidget* stableRow_;
    QCheckBox* stableBridges_;
    RecomputingSlider* span_;
    QLabel* spanValue_;
    QLabel* maxLengthTitle_;
    QLabel* maxLengthDetail_;
    DeferredNumberField* maxLength_;
    QLabel* markTitle_;
    QLabel* markDetail_;
    DeferredNumberField* markSize_;
    QLabel* overcutTitle_;
    QLabel* overcutRange_;
    DeferredNumberField* overcut_;
};

#pragma once
// Content of the section "GEOMETRIE & PASSMARKEN": motif width and frame, bridge width, style, stability
// and longest bridge, registration-mark size and the plotter overcut.

#include <QWidget>

class QCheckBox;
class QLabel;
class MenuPicker;
class NumberField;
class RecomputingSlider;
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
    NumberField* motifWidth_;
    QLabel* frameTitle_;
    QLabel* frameRange_;
    NumberField* frameMargin_;
    QLabel* bridgeTitle_;
    QLabel* bridgeRange_;
    NumberField* bridgeWidth_;
    QLabel* styleTitle_;
    QLabel* styleDetail_;
    MenuPicker* bridgeStyle_;
    QWidget* stableRow_;
    QCheckBox* stableBridges_;
    RecomputingSlider* span_;
    QLabel* spanValue_;
    QLabel* maxLengthTitle_;
    QLabel* maxLengthDetail_;
    NumberField* maxLength_;
    QLabel* markTitle_;
    QLabel* markDetail_;
    NumberField* markSize_;
    QLabel* overcutTitle_;
    QLabel* overcutRange_;
    NumberField* overcut_;
};

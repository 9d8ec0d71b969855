#pragma once
// Content of the section "FARBSEPARATION & DETAILS": layer count, the separation hint, the settings advice,
// the layer-count recommendation, smoothing, bleed and detail cleaning. Every choice stores its value and
// separates anew, also when the entry shown is chosen again.

#include <QWidget>

class QLabel;
class SectionButton;
class UniformMenuPicker;
class SeparationHint;
class SettingsAdviceBox;
class SidebarControlsView;

class ColorSeparationSection : public QWidget {
    Q_OBJECT
public:
    explicit ColorSeparationSection(SidebarControlsView& panel);

    void refresh();

    SeparationHint* hint() const { return hint_; }
    SettingsAdviceBox* adviceBox() const { return advice_; }

private:
    void refreshRecommendation();

    SidebarControlsView& panel_;
    QLabel* layersCaption_;
    UniformMenuPicker* layers_;
    SeparationHint* hint_;
    SettingsAdviceBox* advice_;
    SectionButton* recommend_;
    QWidget* choices_;
    SectionButton* economy_;
    SectionButton* balanced_;
    SectionButton* detailed_;
    QLabel* recommendation_;
    QLabel* smoothingCaption_;
    UniformMenuPicker* smoothing_;
    QLabel* bleedCaption_;
    UniformMenuPicker* bleed_;
    QLabel* cleanCaption_;
    UniformMenuPicker* clean_;
};

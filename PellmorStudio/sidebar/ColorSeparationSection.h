#pragma once
// Content of the section "FARBSEPARATION & DETAILS": layer count, the separation hint, the settings advice,
// the layer-count recommendation, smoothing, bleed and detail cleaning. Every choice stores its value and
// separates anew, also when the entry shown is chosen again.

#include <QWidget>

class QLabel;
class QPushButton;
class MenuPicker;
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
    MenuPicker* layers_;
    SeparationHint* hint_;
    SettingsAdviceBox* advice_;
    QPushButton* recommend_;
    QWidget* choices_;
    QPushButton* economy_;
    QPushButton* balanced_;
    QPushButton* detailed_;
    QLabel* recommendation_;
    QLabel* smoothingCaption_;
    MenuPicker* smoothing_;
    QLabel* bleedCaption_;
    MenuPicker* bleed_;
    QLabel* cleanCaption_;
    MenuPicker* clean_;
};

#pragma once
// Content of the section "SPRÜH-SIMULATION": the preview switch, the airbrush gun picker with its info
// line, the four spray sliders and the play and re-roll buttons. Keeps no state of its own: every control
// reads and writes the view model's spray simulation.

#include <QWidget>
#include <array>

class QCheckBox;
class QLabel;
class QSlider;
class QTimer;
class SectionButton;
class SidebarControlsView;
class UniformMenuPicker;

class SpraySimulationSection : public QWidget {
    Q_OBJECT
public:
    explicit SpraySimulationSection(SidebarControlsView& panel);

    // Reads every value and text again now (normally once per event-loop turn after a change).
    void refresh();

    // One of the four spray values, as its slider shows it.
    struct SliderSpec {
        const char* objectName;
        const char* caption;
        const char* help;
        double lowest;
        double highest;
    };
    static const std::array<SliderSpec, 4>& sliderSpecs();
    // Slider positions are whole steps of this many per range.
    static constexpr int sliderSteps = 1000;

private:
    void scheduleRefresh();
    double sliderValue(int index) const;
    void writeSlider(int index, double value);
    void togglePlayback();

    SidebarControlsView& panel_;
    QTimer* refreshTimer_;
    QCheckBox* enabled_;
    QLabel* gunCaption_;
    UniformMenuPicker* gun_;
    QLabel* gunInfo_;
    std::array<QLabel*, 4> sliderCaptions_{};
    std::array<QSlider*, 4> sliders_{};
    SectionButton* play_;
    SectionButton* reroll_;
};

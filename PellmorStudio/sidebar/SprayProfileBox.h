#pragma once
// The workshop sub-box "SPRÜHPROFIL AUS FOTO": starts the calibration of the spray simulation from a photo
// of a really sprayed motif, shows the photo beside the matching simulation and the view model's note.

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;
class SectionButton;
class SidebarControlsView;

class SprayProfileBox : public QWidget {
    Q_OBJECT
public:
    explicit SprayProfileBox(SidebarControlsView& panel);

    // Asks for the photo with the panel's title and name filter; empty: cancelled. Replaceable so that tests
    // need no dialog.
    std::function<QString(const QString& title, const QString& filter)> choosePhoto;

    // Thumbnails are at most this many points high.
    static constexpr int thumbnailHeight = 90;

    // Reads every value and text again now (normally once per event-loop turn after a change).
    void refresh();
    // The button's action: asks for the photo and hands it to the view model's calibration.
    void chooseCalibrationPhoto();

private:
    void scheduleRefresh();
    void showUnreadablePhoto(const QString& path);

    SidebarControlsView& panel_;
    QTimer* refreshTimer_;
    QLabel* title_;
    SectionButton* calibrate_;
    QWidget* thumbnails_;
    QLabel* photo_;
    QLabel* photoCaption_;
    QLabel* simulation_;
    QLabel* simulationCaption_;
    QLabel* note_;
    const void* shownPhoto_ = nullptr;
    const void* shownSimulation_ = nullptr;
};

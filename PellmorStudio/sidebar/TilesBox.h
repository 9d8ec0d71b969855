#pragma once
// The workshop sub-box "GROSSE MOTIVE – KACHELN": the usable plotter bed and the overlap, the tile-grid
// switch of the preview, the tile plan of the current motif and, when it needs more than one tile, the
// export of every film's tiles into a chosen folder. The export runs in the background with its progress
// and a cancel button; its outcome stays as a note below.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class DeferredNumberField;
class QCheckBox;
class QLabel;
class QProgressBar;
class QTimer;
class SectionButton;
class SidebarControlsView;

class TilesBox : public QWidget {
    Q_OBJECT
public:
    explicit TilesBox(SidebarControlsView& panel);

    // Asked before an export starts (the pre-export check); false stops it. Empty: go on.
    std::function<bool()> confirmBeforeExport;

    // Plans above this many tiles are only exported after the user agreed.
    static constexpr int tileCountToAskAbout = 100;

    // Reads every value and text again now (normally once per event-loop turn after a change).
    void refresh();
    // The export button's action: checks the sizes, asks when the plan is large, asks the pre-export
    // check, lets the user choose the folder and starts the export.
    void chooseTileExportFolder();

    // Why the export cannot run with these sizes (a text for the user), or nothing when they are usable.
    static std::optional<QString> sizeProblem(double motifWidthMM, double marginMM, double bedWMM, double bedHMM,
                                              double overlapMM, double passSzMM, double holeDiameterMM);

private:
    void scheduleRefresh();
    void refreshProgress();
    bool askAboutTileCount(int64_t tiles, int64_t files);
    void showFailure(const QString& message, const QString& details);

    SidebarControlsView& panel_;
    QTimer* refreshTimer_;
    QTimer* progressTimer_;
    QLabel* title_;
    std::array<QLabel*, 3> fieldCaptions_{};
    std::array<DeferredNumberField*, 3> fields_{};
    QCheckBox* showGrid_;
    QLabel* plan_;
    SectionButton* export_;
    QWidget* progressRow_;
    QProgressBar* progress_;
    SectionButton* cancel_;
    QLabel* note_;
};

#pragma once
// Content of the section "WERKSTATT-ANALYSE": starts the workshop analysis of the current films, sets the
// minimum web width and the red weak-spot marks, shows the results (spraying order, weak-spot repair, per
// film), then the always-present boxes: cost and time, tiles, spray profile from a photo (both provided
// from outside and placed here) and the pre-export check with the report.

#include <QString>
#include <QWidget>

class CostAndTimeBox;
class DeferredNumberField;
class PerFilmBox;
class PreflightReportBox;
class QCheckBox;
class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;
class SectionButton;
class SidebarControlsView;
class SprayingOrderBox;
class WeakSpotFixBox;

class WorkshopSection : public QWidget {
    Q_OBJECT
public:
    explicit WorkshopSection(SidebarControlsView& panel);

    // The tiles box and the spray-profile box, built elsewhere; nothing shows in their places until set.
    // The section takes ownership; a second call replaces the first box.
    void setTilesBox(QWidget* box);
    void setSprayProfileBox(QWidget* box);

    // Re-reads every value and text now (normally done once per event-loop turn after a change).
    void refresh();
    void scheduleRefresh();

    SprayingOrderBox* sprayingOrderBox() const { return sprayOrder_; }
    WeakSpotFixBox* weakSpotFixBox() const { return weakFix_; }
    PerFilmBox* perFilmBox() const { return perFilm_; }
    CostAndTimeBox* costAndTimeBox() const { return costAndTime_; }
    PreflightReportBox* preflightReportBox() const { return preflight_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeHosted(QVBoxLayout* holder, QFrame* divider, QWidget* box);

    SidebarControlsView& panel_;
    QTimer* refreshTimer_;
    SectionButton* analyze_;
    QLabel* minWebCaption_;
    DeferredNumberField* minWeb_;
    QCheckBox* thinOverlay_;
    QWidget* results_;
    QLabel* staleNote_;  // over the results while they belong to layers that have changed since
    SprayingOrderBox* sprayOrder_;
    WeakSpotFixBox* weakFix_;
    PerFilmBox* perFilm_;
    CostAndTimeBox* costAndTime_;
    QFrame* tilesDivider_;
    QVBoxLayout* tilesHolder_;
    QFrame* sprayProfileDivider_;
    QVBoxLayout* sprayProfileHolder_;
    PreflightReportBox* preflight_;
    bool stale_ = true;  // a change arrived while the section was hidden
};

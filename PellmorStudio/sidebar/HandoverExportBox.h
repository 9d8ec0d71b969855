#pragma once
// The fixed box at the bottom of the sidebar: the production bundle export into a chosen folder (written
// in the background, with progress and a cancel button) and the two quick-launch buttons that hand the
// active film to an outside cutting program, with the gear that opens their settings.

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

#include "kit/ExternalLauncher.h"
#include "viewmodel/ExportsInFlight.h"
#include "sidebar/TargetProgramsPopover.h"

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;
class SectionButton;
class SectionIconLabel;
class SidebarControlsView;

class HandoverExportBox final : public QWidget {
    Q_OBJECT
public:
    explicit HandoverExportBox(SidebarControlsView& panel);
    ~HandoverExportBox() override;

    // Which part a LightBurn program gets next: " (A)" or " (B)" when the project is in split mode and the
    // slot names that program ("lightburn" in any case), by the panel's part index; else empty. The program
    // path decides; a slot without a path (its file opens in the default program) is judged by its name.
    QString lightBurnPartHint(const QString& appName, const QString& appPath) const;

    // The quick-launch button of `slot` (1 or 2): checks (when switched on), writes the active layer's film
    // in the slot's format and hands it to the slot's program. In split mode a LightBurn program gets the
    // part its hint names, and the hint moves on to the other part afterwards.
    void handOver(int slot);
    // The bundle button: checks (when switched on), asks for a folder and starts the export there.
    void exportProductionBundle();
    // Stops a running bundle export after the file in hand; nothing of it is left behind.
    void cancelBundleExport();
    bool isExportingBundle() const { return bool(job_); }

    void refresh();
    TargetProgramsPopover* popover() const { return popover_; }

    // Hands a file to a program; the kit's launcher unless replaced.
    std::function<LaunchResult(const QString& appPath, const QUrl& file)> launch;
    // Called on the export's own thread after each file of a bundle is written (a test holds the export
    // there to cancel it mid-way).
    std::function<void(const QString& file)> bundleFileWritten;

signals:
    // A bundle export ended: written, cancelled or failed.
    void bundleExportFinished();

private:
    struct BundleJob;
    struct BundleOutcome;
    void showBundleProgress(int written);
    void finishBundleExport(const BundleOutcome& outcome);
    void scheduleRefresh();

    SidebarControlsView& panel_;
    SectionIconLabel* title_;
    QToolButton* gear_;
    SectionButton* bundle_;
    SectionButton* slot1_;
    SectionButton* slot2_;
    QWidget* progressRow_;
    QProgressBar* progress_;
    SectionButton* cancel_;
    QLabel* note_;
    std::function<QString()> noteWords_;  // the outcome of the last export, bundle or hand-over; nothing hides the note
    QTimer* refreshTimer_;
    QPointer<TargetProgramsPopover> popover_;  // a window of its own beside the panel
    std::shared_ptr<BundleJob> job_;
    ExportsInFlight::Ticket bundleTicket_;  // held while `job_` runs
};

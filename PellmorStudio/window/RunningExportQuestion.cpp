#include "window/RunningExportQuestion.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "viewmodel/ExportsInFlight.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// What the wait shows: done and total steps of the running exports, and what each is at.
struct ExportState {
    int64_t done = 0;
    int64_t total = 0;  // 0: unknown
    QStringList lines;
};

ExportState exportState(const ExportsInFlight& exports)
{
    ExportState state;
    const std::vector<ExportsInFlight::Progress> told = exports.progress();
    // A bar only when every export tells its steps; else a busy bar.
    bool allCounted = exports.count() == int(told.size());
    for (const ExportsInFlight::Progress& progress : told) {
        if (!progress.text.isEmpty()) state.lines << progress.text;
        allCounted = allCounted && progress.total > 0;
        state.done += std::min(progress.done, progress.total);
        state.total += progress.total;
    }
    if (!allCounted) state.done = state.total = 0;
    return state;
}

// Shows the exports' progress until they have all ended (true) or the user goes back to work (false).
bool waitForExportEnd(StencilProjectViewModel& vm, QWidget* window, bool cancelling)
{
    ExportsInFlight& exports = vm.exportsInFlight();
    if (!exports.any()) return true;
    QProgressDialog wait(window);
    wait.setObjectName(QStringLiteral("exportWait"));
    wait.setWindowModality(Qt::WindowModal);
    wait.setWindowTitle(cancelling ? loc("Export wird abgebrochen …") : loc("Export läuft"));
    wait.setCancelButtonText(loc("Weiterarbeiten"));
    wait.setAutoClose(false);
    wait.setAutoReset(false);
    wait.setMinimumDuration(0);
    const QString heading = cancelling ? loc("Der Export wird abgebrochen; das Fenster schließt danach.")
                                       : loc("Das Fenster schließt, sobald der Export fertig ist.");
    const auto refresh = [&exports, &wait, heading] {
        if (!exports.any()) {
            wait.accept();
            return;
        }
        const ExportState state = exportState(exports);
        wait.setMaximum(int(std::max<int64_t>(state.total, 0)));
        if (state.total > 0) wait.setValue(int(std::min(state.done, state.total)));
        wait.setLabelText(state.lines.isEmpty() ? heading : heading + QLatin1Char('\n') + state.lines.join(QLatin1Char('\n')));
    };
    // The last export's end closes the wait at once (after the export's own bookkeeping: queued); the timer
    // keeps the figures current meanwhile.
    QObject::connect(&exports, &ExportsInFlight::changed, &wait, refresh, Qt::QueuedConnection);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &wait, refresh);
    tick.start(100);
    refresh();
    if (!exports.any()) return true;
    wait.exec();
    return !exports.any();
}

}  // namespace

bool isExportRunning(const StencilProjectViewModel& projectVM) { return projectVM.exportsInFlight().any(); }

bool confirmCloseWhileExporting(StencilProjectViewModel& projectVM, QWidget* window)
{
    if (!isExportRunning(projectVM)) return true;

    QMessageBox box(window);
    box.setObjectName(QStringLiteral("runningExportQuestion"));
    dressProgramAlert(box, QMessageBox::Warning, loc("Ein Export läuft noch."),
                      loc("Wird das Fenster jetzt geschlossen, bleibt der Export unvollständig. Warten Sie, bis er "
                          "fertig ist, oder brechen Sie ihn ab."));
    QPushButton* waitButton = box.addButton(loc("Warten"), QMessageBox::AcceptRole);
    waitButton->setObjectName(QStringLiteral("wait"));
    QPushButton* cancelExport = box.addButton(loc("Export abbrechen"), QMessageBox::DestructiveRole);
    cancelExport->setObjectName(QStringLiteral("cancelExport"));
    QPushButton* keepWorking = box.addButton(loc("Weiterarbeiten"), QMessageBox::RejectRole);
    keepWorking->setObjectName(QStringLiteral("keepWorking"));
    box.setDefaultButton(waitButton);
    box.setEscapeButton(keepWorking);
    // Nothing is left to wait for once the exports have ended while the question was open: it goes, and the
    // window closes as asked.
    ExportsInFlight& exports = projectVM.exportsInFlight();
    QObject::connect(
        &exports, &ExportsInFlight::changed, &box, [&box, &exports] { if (!exports.any()) box.done(QDialog::Accepted); },
        Qt::QueuedConnection);
    box.exec();

    if (box.clickedButton() == keepWorking) return false;
    if (!exports.any()) return true;
    if (box.clickedButton() == waitButton) return waitForExportEnd(projectVM, window, false);
    if (box.clickedButton() != cancelExport) return false;
    exports.stopAll();
    return waitForExportEnd(projectVM, window, true);
}

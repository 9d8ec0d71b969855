#include "window/RunningExportQuestion.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// What the wait shows: done and total steps of the running export, and what it is at.
struct ExportState {
    int64_t done = 0;
    int64_t total = 0;  // 0: unknown
    QString text;
};

ExportState exportState(const StencilProjectViewModel& vm)
{
    if (vm.isExportingPNGSeries()) {
        const auto [written, expected] = vm.pngSeriesProgress();
        return {written, expected, locf("Film %@ von %@ geschrieben", {written, expected})};
    }
    if (vm.isExportingTiles()) {
        const auto [written, expected] = vm.tileExportProgress();
        return {written, expected, locf("%@ von %@ Kachel-Dateien geschrieben", {written, expected})};
    }
    if (vm.isBatchRunning()) return {0, 0, vm.batchStatus().value_or(QString())};
    return {};
}

// Shows the export's progress until it has ended (true) or the user goes back to work (false).
bool waitForExportEnd(StencilProjectViewModel& vm, QWidget* window, bool cancelling)
{
    if (!isExportRunning(vm)) return true;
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
    const auto refresh = [&vm, &wait, heading] {
        if (!isExportRunning(vm)) {
            wait.accept();
            return;
        }
        const ExportState state = exportState(vm);
        wait.setMaximum(int(std::max<int64_t>(state.total, 0)));
        if (state.total > 0) wait.setValue(int(std::min(state.done, state.total)));
        wait.setLabelText(state.text.isEmpty() ? heading : heading + QLatin1Char('\n') + state.text);
    };
    // The export's own ends close the wait at once; the timer keeps the figures current meanwhile.
    QObject::connect(&vm, &StencilProjectViewModel::pngSeriesFinished, &wait, refresh, Qt::QueuedConnection);
    QObject::connect(&vm, &StencilProjectViewModel::batchFinished, &wait, refresh, Qt::QueuedConnection);
    QObject::connect(&vm, &StencilProjectViewModel::tileExportFinished, &wait, refresh, Qt::QueuedConnection);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &wait, refresh);
    tick.start(100);
    refresh();
    if (!isExportRunning(vm)) return true;
    wait.exec();
    return !isExportRunning(vm);
}

}  // namespace

bool isExportRunning(const StencilProjectViewModel& projectVM)
{
    return projectVM.isExportingPNGSeries() || projectVM.isBatchRunning() || projectVM.isExportingTiles();
}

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
    box.exec();

    if (box.clickedButton() == waitButton) return waitForExportEnd(projectVM, window, false);
    if (box.clickedButton() != cancelExport) return false;
    projectVM.cancelPNGSeriesExport();
    projectVM.cancelBatch();
    projectVM.cancelTileExport();
    return waitForExportEnd(projectVM, window, true);
}

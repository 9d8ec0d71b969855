#pragma once
// What the view model's batch run and background exports hold between their steps: the running batch and
// its outcome, the running tile export and PNG series, and the hand-over folder. Owned by the view model,
// touched on the GUI thread only; the operations that use it are the view model's (BatchRun.cpp,
// ViewModelExports.cpp).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "viewmodel/BackgroundTask.h"

struct ExportRuns {
    // ---- Batch run ----
    TaskSlot batchTask;
    bool batchRunning = false;
    bool batchCancelled = false;
    QStringList batchFailures;                                 // names of the pictures not exported
    std::vector<std::function<QString()>> batchFailureReasons;  // beside `batchFailures`, worded when shown

    // ---- Background exports (defined in ViewModelExports.cpp) ----
    struct TileExportRun;
    std::shared_ptr<TileExportRun> tileExportRun;  // the running background tile export
    TaskSlot tileExportTask;
    struct PngSeriesRun;
    std::shared_ptr<PngSeriesRun> pngSeriesRun;  // the running background PNG series
    TaskSlot pngSeriesTask;

    // ---- Hand-over ----
    QString handoverFolder;  // empty: the user's cache folder
};

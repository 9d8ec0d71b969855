#pragma once
// What the view model's batch run and background exports hold between their steps: the running batch and
// its outcome, the running tile export and PNG series, the hand-over folder, and the registry of every
// export in flight with the tickets of the view model's own. Owned by the view model, touched on the GUI
// thread only; the operations that use it are the view model's (BatchRun.cpp, ViewModelExports.cpp).

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "viewmodel/BackgroundTask.h"
#include "viewmodel/ExportsInFlight.h"

struct ExportRuns {
    // Every export running now, the sidebar's included; the tickets below are the view model's own.
    ExportsInFlight inFlight;

    // ---- Batch run ----
    TaskSlot batchTask;
    bool batchRunning = false;
    bool batchCancelled = false;
    ExportsInFlight::Ticket batchTicket;
    QStringList batchFailures;                                 // names of the pictures not exported
    std::vector<std::function<QString()>> batchFailureReasons;  // beside `batchFailures`, worded when shown

    // ---- Background exports (defined in ViewModelExports.cpp) ----
    struct TileExportRun;
    std::shared_ptr<TileExportRun> tileExportRun;  // the running background tile export
    TaskSlot tileExportTask;
    ExportsInFlight::Ticket tileExportTicket;
    std::function<void(const std::filesystem::path&)> tileFileWritten;  // a test's hook, empty otherwise
    struct PngSeriesRun;
    std::shared_ptr<PngSeriesRun> pngSeriesRun;  // the running background PNG series
    TaskSlot pngSeriesTask;
    ExportsInFlight::Ticket pngSeriesTicket;

    // ---- Hand-over ----
    QString handoverFolder;  // empty: the user's cache folder
};

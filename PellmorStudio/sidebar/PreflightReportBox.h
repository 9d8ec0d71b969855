#pragma once
// The last box of the workshop section: the switch of the pre-export check, the check on demand with its
// findings in an alert, and the one-page project report as a PDF, written in the background while a busy
// row shows; a report that cannot be written ends in one error alert that says why.

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "viewmodel/BackgroundTask.h"
#include "viewmodel/ExportsInFlight.h"
#include "viewmodel/PreflightIssue.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class SectionButton;
class SidebarControlsView;

class PreflightReportBox : public QWidget {
    Q_OBJECT
public:
    explicit PreflightReportBox(SidebarControlsView& panel, QWidget* parent = nullptr);
    void refresh();

    // Runs the check with the sidebar's current values and shows the findings in an alert.
    void runExportCheck();
    // Asks for the report file and writes the report there in the background.
    void saveProjectReport();

    // The alert's lines: the first `mostListed` findings, each its symbol, a space and its text.
    static constexpr size_t mostListed = 15;
    static QString findingLines(const std::vector<PreflightIssue>& issues);
    // The file name the save panel proposes.
    QString proposedReportName() const;
    bool isWritingReport() const { return writing_; }
    // Called on the writer's thread right before it writes the report (a test holds the report there).
    std::function<void()> reportWriting;

signals:
    // A report write ended; `written` tells whether the file is there.
    void reportFinished(bool written);

private:
    void finishReport(bool written, const QString& path, const QString& error);
    void showReportError(const QString& reason);

    SidebarControlsView& panel_;
    QLabel* title_;
    QCheckBox* enabled_;
    SectionButton* check_;
    SectionButton* report_;
    QWidget* progressRow_;
    QProgressBar* progress_;
    QLabel* progressText_;
    QLabel* note_;
    std::function<QString()> noteWords_;  // the note of the last report, worded at every refresh
    bool writing_ = false;
    TaskSlot reportTask_;
    ExportsInFlight::Ticket reportTicket_;  // held while the report is written
};

#pragma once
// Content of the section "EXTRAS": the settings templates (save, apply, delete), the light-to-dark layer
// order, the PNG series and batch exports, and the progress row of a running batch or PNG series (with its
// cancel button) that afterwards shows the outcome for a few seconds. The row is scrolled into sight when a
// batch starts and ends; pictures or films that could not be written are reported with their reasons.

#include <QWidget>
#include <functional>

#include "StencilCore/model/SettingsTemplate.h"

class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class SectionButton;
class QToolButton;
class SidebarControlsView;

class ExtrasSection : public QWidget {
    Q_OBJECT
public:
    explicit ExtrasSection(SidebarControlsView& panel);

    void refresh();
    // Writes a template's settings into the project and the main window's values, then separates anew. The
    // production modes are written as stored, without the mode rule.
    void applyTemplate(const stencil::SettingsTemplate& settingsTemplate);
    QMenu* templatesMenu() const { return menu_; }

private:
    void rebuildTemplatesMenu();
    void exportPngSeries();
    void pngSeriesFinished(int written, int expected, bool cancelled, const QString& folder,
                           const QStringList& failures);
    void startBatch();
    void batchFinished();
    // The first reasons of a failed export, one a line.
    static QString causeLines(const QStringList& causes);
    static constexpr qsizetype mostCausesListed = 8;
    void refreshStatus();

    SidebarControlsView& panel_;
    QToolButton* templates_;
    QMenu* menu_;
    QMenu* removeMenu_ = nullptr;
    SectionButton* orderLayers_;
    SectionButton* pngSeries_;
    SectionButton* batch_;
    QWidget* statusRow_;
    QProgressBar* statusProgress_;
    QLabel* statusText_;
    SectionButton* cancel_;
    QTimer* progressTimer_;
    static constexpr int pngNoteMs = 6000;
    // The outcome of the last PNG series, shown for a while; worded at every redraw, so it follows the language.
    std::function<QString()> pngNote_;
    QTimer* pngNoteClear_;
};

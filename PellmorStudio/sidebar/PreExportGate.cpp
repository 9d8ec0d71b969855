/*
 * Turns the findings of the pre-export check into one yes-or-no question, and a failed export into
 * one alert. The check is run afresh at each call with the values the sidebar holds then, so an
 * edit made since the last export counts. The caller must ask before it writes and write only on
 * true.
 */
#include "sidebar/PreExportGate.h"

#include <QPushButton>

#include "kit/GoOnQuestion.h"
#include "kit/LanguageService.h"
#include "kit/ProgramAlert.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/StencilProjectViewModel.h"

bool confirmExportDespitePreflight(SidebarControlsView& sidebar, QWidget* parent, ExportedPieces pieces)
{
    StencilProjectViewModel& vm = sidebar.projectVM();
    if (!vm.preflightEnabled()) return true;
    const SidebarBoundValues& bound = sidebar.bound();
    const std::vector<PreflightIssue> issues =
        vm.preflightIssues(bound.motifWidthMM(), bound.frameMarginMM(), bound.passmarkSizeMM(),
                           bound.passmarkTypeHole(), bound.holeDiameterMM());
    // Errors first, then warnings, each in the check's order; notes of the info level ask nothing.
    // Listed with a plain bullet: colour emoji need a font fallback that not every desktop has.
    QStringList errors, warnings;
    for (const PreflightIssue& issue : issues) {
        if (issue.level == PreflightIssue::Level::info) continue;
        // The topic decides here, not the level: even an error about the bed is dropped, so tiles
        // whose sole finding is the bed are exported without a question.
        if (pieces == ExportedPieces::tiles && issue.topic == PreflightIssue::Topic::plotterBed) continue;
        (issue.level == PreflightIssue::Level::error ? errors : warnings) << QStringLiteral(u"\u2022 ") + issue.text;
    }
    if (errors.isEmpty() && warnings.isEmpty()) return true;

    GoOnQuestion question;
    question.objectName = QStringLiteral("preflightQuestion");
    // One error is enough for the stronger wording: one error and three warnings ask about errors,
    // three warnings alone about warnings.
    question.text = !errors.isEmpty() ? loc("Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?")
                                      : loc("Die Export-Prüfung hat Warnungen gefunden. Trotzdem exportieren?");
    question.details = (errors + warnings).join(QLatin1Char('\n'));
    question.action = loc("Trotzdem exportieren");
    question.actionName = QStringLiteral("exportAnyway");
    return askToGoOn(parent ? parent->window() : nullptr, question);
}

void showExportError(SidebarControlsView& sidebar, QWidget* parent, const QString& message, const QString& details)
{
    // The hook replaces the alert; returning here keeps the same failure from being shown twice.
    if (sidebar.hooks().showError) {
        sidebar.hooks().showError(message, details);
        return;
    }
    showProgramAlert(parent, QStringLiteral("exportError"), message, details);
}

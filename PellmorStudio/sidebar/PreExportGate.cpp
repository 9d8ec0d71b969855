#include "sidebar/PreExportGate.h"

#include <QMessageBox>
#include <QPushButton>

#include "kit/LanguageService.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/StencilProjectViewModel.h"

bool confirmExportDespitePreflight(SidebarControlsView& sidebar, QWidget* parent)
{
    StencilProjectViewModel& vm = sidebar.projectVM();
    if (!vm.preflightEnabled()) return true;
    const SidebarBoundValues& bound = sidebar.bound();
    const std::vector<PreflightIssue> issues =
        vm.preflightIssues(bound.motifWidthMM(), bound.frameMarginMM(), bound.passmarkSizeMM(),
                           bound.passmarkTypeHole(), bound.holeDiameterMM());
    // Listed with a plain bullet: colour emoji need a font fallback that not every desktop has.
    QStringList errors;
    for (const PreflightIssue& issue : issues)
        if (issue.level == PreflightIssue::Level::error) errors << QStringLiteral(u"\u2022 ") + issue.text;
    if (errors.isEmpty()) return true;

    QMessageBox question(parent ? parent->window() : nullptr);
    question.setObjectName(QStringLiteral("preflightQuestion"));
    question.setWindowModality(Qt::WindowModal);
    question.setIcon(QMessageBox::Warning);
    question.setWindowTitle(loc("Export-Prüfung"));
    question.setText(loc("Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?"));
    question.setInformativeText(errors.join(QLatin1Char('\n')));
    QPushButton* goOn = question.addButton(loc("Trotzdem exportieren"), QMessageBox::AcceptRole);
    goOn->setObjectName(QStringLiteral("exportAnyway"));
    QPushButton* cancel = question.addButton(loc("Abbrechen"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == goOn;
}

void showExportError(SidebarControlsView& sidebar, QWidget* parent, const QString& message, const QString& details)
{
    if (sidebar.hooks().showError) {
        sidebar.hooks().showError(message, details);
        return;
    }
    QMessageBox alert(QMessageBox::Warning, message, message, QMessageBox::Ok, parent ? parent->window() : nullptr);
    alert.setObjectName(QStringLiteral("exportError"));
    alert.setWindowModality(Qt::WindowModal);
    alert.setInformativeText(details);
    alert.exec();
}

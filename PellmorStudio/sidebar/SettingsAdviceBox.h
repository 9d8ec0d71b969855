#pragma once
// The advice list inside the colour-separation section: one row per advice on the chosen settings that the
// user has not hidden, warnings marked in orange, each with a button that hides it.

#include <QPair>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "StencilCore/engine/SettingsAdvisor.h"

class QVBoxLayout;

// Title and detail of one advice, in the interface language.
QPair<QString, QString> adviceTexts(const stencil::SettingsAdvice& advice);

class SettingsAdviceBox : public QWidget {
    Q_OBJECT
public:
    using AdviceSource = std::function<std::vector<stencil::SettingsAdvice>()>;
    using DismissedGetter = std::function<QSet<QString>()>;
    using DismissHandler = std::function<void(const QString& adviceId)>;

    SettingsAdviceBox(AdviceSource advice, DismissedGetter dismissed, DismissHandler dismiss,
                      QWidget* parent = nullptr);

    // Re-reads the advice and the hidden ids and rebuilds the rows; hides the box when none is left.
    void refresh();
    // Ids of the rows shown, top to bottom.
    QStringList shownAdviceIds() const;

private:
    QWidget* makeRow(const stencil::SettingsAdvice& advice);

    AdviceSource advice_;
    DismissedGetter dismissed_;
    DismissHandler dismiss_;
    QVBoxLayout* rows_ = nullptr;
    QStringList shownIds_;
};

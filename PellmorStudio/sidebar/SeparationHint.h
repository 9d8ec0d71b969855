#pragma once
// Explains, below the layer-count picker, why a separation gave fewer layers than were asked for.

#include <QStringList>
#include <QWidget>

#include "StencilCore/model/SeparationReport.h"

class QLabel;
class QVBoxLayout;

// "5 gewählt – das Bild ergibt 3 Schichten." in the interface language.
QString separationHeadline(const stencil::SeparationReport& report);
// The reason lines in their fixed order; never empty.
QStringList separationReasons(const stencil::SeparationReport& report);

class SeparationHint : public QWidget {
    Q_OBJECT
public:
    explicit SeparationHint(QWidget* parent = nullptr);

    // Rebuilds the texts for `report` in the current language.
    void setReport(const stencil::SeparationReport& report);
    QString headlineText() const;
    QStringList reasonTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* symbol_ = nullptr;
    QLabel* headline_ = nullptr;
    QVBoxLayout* reasons_ = nullptr;
};

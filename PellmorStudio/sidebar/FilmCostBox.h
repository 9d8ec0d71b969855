#pragma once
// Paint and money of one motif: the per-film box of the workshop results (colour, name, paint volume,
// a CMYK mix, overspray and weak spots of every film, then the total paint) and the cost and time box
// (film, cutting and paint with the three prices the user enters).

#include <QString>
#include <QWidget>
#include <vector>

#include "StencilCore/model/AnalysisRecords.h"

class ElidingLabel;
class LabeledNumberField;
class QLabel;
class QVBoxLayout;
class SidebarControlsView;

// One film of the per-film box.
class FilmRow : public QWidget {
    Q_OBJECT
public:
    explicit FilmRow(QWidget* parent = nullptr);
    // `index` counts from 0 in spraying order; `name` is the film's shown name.
    void display(int index, const stencil::WorkshopLayerInfo& info, const QString& name);

    QString headerText() const;
    QString volumeText() const;
    QString mixText() const;
    // Empty while the line is hidden.
    QString oversprayText() const;
    QString weakSpotsText() const;

    // Overspray shares above these are rated high, respectively medium.
    static constexpr double highOverspray = 0.06;
    static constexpr double mediumOverspray = 0.02;

private:
    class Swatch;
    Swatch* swatch_;
    ElidingLabel* header_;
    QLabel* volume_;
    QLabel* mix_;
    QLabel* overspray_;
    QLabel* weakSpots_;
};

class PerFilmBox : public QWidget {
    Q_OBJECT
public:
    explicit PerFilmBox(SidebarControlsView& panel, QWidget* parent = nullptr);
    void refresh(const stencil::WorkshopAnalysis& analysis);
    const std::vector<FilmRow*>& rows() const { return rows_; }
    QString totalText() const;

    // The name shown for a film: the user's name of its colour (trimmed of blanks), else the nearest
    // colour of the active palette.
    QString filmName(const stencil::WorkshopLayerInfo& info) const;

private:
    SidebarControlsView& panel_;
    QLabel* title_;
    QVBoxLayout* rowsColumn_;
    std::vector<FilmRow*> rows_;
    QLabel* total_;
};

class CostAndTimeBox : public QWidget {
    Q_OBJECT
public:
    explicit CostAndTimeBox(SidebarControlsView& panel, QWidget* parent = nullptr);
    void refresh();


private:
    SidebarControlsView& panel_;
    QLabel* title_;
    LabeledNumberField* foilPrice_;
    LabeledNumberField* hourlyRate_;
    LabeledNumberField* paintPrice_;
    QLabel* film_;
    QLabel* cutting_;
    QLabel* paint_;
    QLabel* total_;
};

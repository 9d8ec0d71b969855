#pragma once
// The cutting figures at the foot of the right-hand column: number of films, motif size, sheet size with
// the frame, material profile with its cutting speed, total cut length and estimated cutting time. Read
// only; it reads the view model and the window's motif width, frame margin and profile at every refresh,
// and shows lengths in mm or inches as the unit setting says.

#include <QWidget>

class QLabel;
class SidebarBoundValues;
class StencilProjectViewModel;

class ProjectDataSection final : public QWidget {
    Q_OBJECT
public:
    ProjectDataSection(StencilProjectViewModel& projectVM, SidebarBoundValues& bound, QWidget* parent = nullptr);

    // Reads every figure again.
    void refresh();

    // The value of row `row` (0 films, 1 motif, 2 sheet, 3 profile, 4 cut length, 5 time) and its label.
    QLabel* valueLabel(int row) const;
    QLabel* captionLabel(int row) const;
    QLabel* titleLabel() const { return title_; }

    // "~%d min %02d s" of whole seconds; negative times show as 0.
    static QString timeText(qint64 seconds);

    static constexpr int rowCount = 6;

private:
    StencilProjectViewModel& projectVM_;
    SidebarBoundValues& bound_;
    QLabel* title_;
    QLabel* captions_[rowCount];
    QLabel* values_[rowCount];
};

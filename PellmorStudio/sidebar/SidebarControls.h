#pragma once
// Controls and row builders shared by the sidebar's sections.

#include <QSlider>
#include <QString>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QTimer;
class QWidget;

// A row of exclusive segments, each carrying a value.
class SegmentedChoice : public QWidget {
    Q_OBJECT
public:
    explicit SegmentedChoice(int width, QWidget* parent = nullptr);
    void setOptions(const std::vector<std::pair<QVariant, QString>>& options, const QVariant& selection);
    QVariant selectedValue() const;
    // The segment button of option `index` (for tests and screenshots).
    QAbstractButton* segment(int index) const;

signals:
    void valueChosen(const QVariant& value);

private:
    std::vector<std::pair<QVariant, QString>> options_;
    std::vector<QAbstractButton*> buttons_;
    QHBoxLayout* layout_;
};

// Slider for a value that feeds a separation: every step is reported at once, the recomputation once the
// drag ends; keyboard and wheel steps ask for it after a short pause.
class RecomputingSlider : public QSlider {
    Q_OBJECT
public:
    RecomputingSlider(int lowest, int highest, int step, QWidget* parent = nullptr);
    // Shows `value` without reporting it.
    void showValue(int value);

signals:
    void valueStepped(int value);
    void recomputeRequested();

private:
    QTimer* pause_;
};

// Caption in the system font of size 11.
QLabel* makeCaption(QWidget* parent);
// Row of caption, flexible space and control.
QHBoxLayout* captionRow(QLabel* caption, QWidget* control);
// Two-line caption: title (size 11) over a second line (size 9, secondary colour).
QWidget* makeTwoLineCaption(QLabel*& title, QLabel*& detail, QWidget* parent);
// A section button of the kit with a symbol, its label in the system font of size 11, taking the full width.
class SectionButton;
SectionButton* makeSectionButton(const char* objectName, const char* symbol, QWidget* parent, bool prominent = false);

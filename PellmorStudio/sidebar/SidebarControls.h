#pragma once
// Row builders shared by the sidebar's sections.

#include <QComboBox>
#include <QLineEdit>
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

// Pop-up picker of fixed width whose entries carry values; re-choosing the shown entry is reported too.
class MenuPicker : public QComboBox {
    Q_OBJECT
public:
    explicit MenuPicker(int width, QWidget* parent = nullptr);
    // Replaces the entries (kept when equal, so an open menu is not disturbed) and shows `selection`;
    // no entry is shown when none matches.
    void setOptions(const std::vector<std::pair<QVariant, QString>>& options, const QVariant& selection);
    QVariant selectedValue() const;

signals:
    // The user chose an entry (also the one already shown).
    void valueChosen(const QVariant& value);

private:
    std::vector<std::pair<QVariant, QString>> options_;
};

// Number field that writes only when the user presses Return or leaves it; shows the system's number format.
class NumberField : public QLineEdit {
    Q_OBJECT
public:
    NumberField(int width, int maxFractionDigits, QWidget* parent = nullptr);
    // Shows `value` unless the user is typing.
    void setValue(double value);
    double value() const { return value_; }

signals:
    // A finite number that differs from the shown value was committed.
    void valueCommitted(double value);

private:
    void commit();
    QString format(double value) const;
    double value_ = 0;
    int maxFractionDigits_;
};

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
// Section button look with the section's tint; prominent is the filled look.
void styleSectionButton(QAbstractButton* button, const QString& sectionId, bool prominent = false);
// Replaces the tint of a section button (orange while a toggle button is on).
void tintSectionButton(QAbstractButton* button, const QColor& tint, bool prominent = false);

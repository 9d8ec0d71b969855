#pragma once
// A text field for a floating-point value that writes only when the user presses Return or leaves the
// field. It shows the value in the system's number format (no grouping, up to `maxFractionDigits` decimals),
// accepts a comma or a point, ignores text that is not completely a finite number, and always shows the
// stored value again after a commit. No validator: any finite value is accepted, unclamped.

#include <QLineEdit>
#include <optional>

#include "kit/Binding.h"

class DeferredNumberField final : public QLineEdit {
    Q_OBJECT
public:
    DeferredNumberField(Binding<double> value, int maxFractionDigits, QWidget* parent = nullptr);

    // Shows the bound value again unless the user is typing (call after the value changed elsewhere).
    void refresh();
    // Parses the text and writes a finite value that differs by more than 1e-9; then shows the stored value.
    void commitEditedNumber();
    QString formatFieldNumber(double value) const;

    // The whole text as a number in C notation (sign, digits, point, exponent), or nothing.
    static std::optional<double> parseNumber(const QString& text);

signals:
    // A commit wrote a new value.
    void committed(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    Binding<double> value_;
    int maxFractionDigits_;
};

// A caption in small secondary text above a number field with up to three decimals.
class QWidget;
QWidget* labeledNumberField(const QString& caption, Binding<double> value, QWidget* parent = nullptr);

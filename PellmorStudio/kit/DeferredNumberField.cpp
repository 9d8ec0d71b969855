/*
 * Edits a number as free text and passes it to a binding only on a commit. Return and loss of
 * focus both lead to `commitEditedNumber`, which trims the text, parses it in C notation, writes
 * an acceptable value and then shows what the binding holds. Parsing is independent of the locale,
 * whereas display uses the locale's digits and signs.
 */
#include "kit/DeferredNumberField.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

#include "kit/SectionStyles.h"
#include "kit/TextTemplate.h"

DeferredNumberField::DeferredNumberField(Binding<double> value, int maxFractionDigits, QWidget* parent)
    : QLineEdit(parent), value_(std::move(value)), maxFractionDigits_(std::max(0, maxFractionDigits))
{
    connect(this, &QLineEdit::returnPressed, this, &DeferredNumberField::commitEditedNumber);
    setText(formatFieldNumber(value_.get()));
}

void DeferredNumberField::refresh()
{
    // Text being typed is left alone while the field has the focus; the next commit shows the
    // stored value anyway.
    if (!hasFocus()) setText(formatFieldNumber(value_.get()));
}

std::optional<double> DeferredNumberField::parseNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // C notation allows a sign (from_chars takes no plus) and the hexadecimal form "0x1.8p3".
    bool negative = false;
    // The sign is taken off by hand and applied at the end, so "-0x1.8p3" is read as 1.5 times 8
    // and returned as -12.
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    auto format = std::chars_format::general;
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        first += 2;
        format = std::chars_format::hex;
    }
    // from_chars would accept a minus here, so a second sign as in "+-5" or "0x-1" has to be
    // rejected first.
    if (first == last || *first == '+' || *first == '-') return std::nullopt;
    double parsed = 0;
    const auto [end, error] = std::from_chars(first, last, parsed, format);
    // Text left over, as in "12mm", and a value out of range, as in "1e999", both count as no
    // number.
    if (error != std::errc() || end != last) return std::nullopt;
    return negative ? -parsed : parsed;
}

void DeferredNumberField::commitEditedNumber()
{
    QString edited = text();
    // Spaces and tabs around the number are ignored.
    qsizetype begin = 0;
    qsizetype end = edited.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (begin < end && blank(edited[begin])) ++begin;
    while (end > begin && blank(edited[end - 1])) --end;
    edited = edited.mid(begin, end - begin);
    // Every comma becomes a point, so "1,5" is 1.5, while "1,234.5" ends up with two points and is
    // rejected.
    edited.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> parsed = parseNumber(edited);
    // from_chars also reads "inf" and "nan", hence the test for a finite value.
    if (parsed && std::isfinite(*parsed) && std::abs(*parsed - value_.get()) > 1e-9) {
        value_.set(*parsed);
        emit committed(*parsed);
    }
    // Reading the binding again discards rejected text and shows any adjustment made by the
    // setter.
    setText(formatFieldNumber(value_.get()));
}

QString DeferredNumberField::formatFieldNumber(double value) const
{
    if (!std::isfinite(value)) return QString::number(value);
    // Rounded like the C library (ties to even), then written with the locale's signs, without grouping.
    QString digits = formatFixed(value, maxFractionDigits_);
    // Only decimals may lose zeros: "2.500" becomes "2.5" and "3.000" becomes "3", but "100"
    // without a point must stay.
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
        if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
    }
    // A small negative value can round to zero: -0.0004 with three decimals gives "-0.000", which
    // was trimmed to "-0".
    if (digits == QLatin1String("-0")) digits = QStringLiteral("0");
    const QLocale locale;
    QString shown;
    for (QChar c : digits) {
        if (c == QLatin1Char('.')) shown += locale.decimalPoint();
        else if (c == QLatin1Char('-')) shown += locale.negativeSign();
        else shown += locale.toString(c.digitValue());
    }
    return shown;
}

void DeferredNumberField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The field's own context menu takes the focus only for a moment.
    if (event->reason() != Qt::PopupFocusReason) commitEditedNumber();
}

// The returned box owns both the caption and the field. The field itself is not handed out, so a
// caller who needs its `refresh` or `committed` has to find it among the children.
QWidget* labeledNumberField(const QString& caption, Binding<double> value, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* label = new QLabel(caption, box);
    label->setFont(kitFont(label->font(), 9));
    QPalette secondary = label->palette();
    QColor text = secondary.color(QPalette::WindowText);
    text.setAlphaF(0.6f);
    secondary.setColor(QPalette::WindowText, text);
    label->setPalette(secondary);
    auto* field = new DeferredNumberField(std::move(value), 3, box);
    field->setFont(kitFont(field->font(), 11));
    column->addWidget(label);
    column->addWidget(field);
    return box;
}

#pragma once
// Fills a looked-up template ("%@", "%d", "%lld", "%02d", "%.1f", "%g", "%%", positional "%1$@") with values.
// Numbers always use a decimal point and no grouping, with printf rounding (the exact binary value to the
// nearest text, ties to even), independent of the process locale.
//
// Conversions: d i u (integers; a floating-point argument is truncated toward zero), f F e E g G (floating
// point; an integer argument is converted), x X (hexadecimal), @ s (text; a number gives its shortest
// decimal text). Flags "-", "0", "+", " ", a width and a precision are honoured; length modifiers (h, l, ll,
// q, z, j, t, L) are accepted and ignored. A placeholder without a matching argument is kept as written.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

struct TemplateArg {
    std::variant<int64_t, double, QString> value;
    TemplateArg(int v) : value(int64_t(v)) {}
    TemplateArg(long v) : value(int64_t(v)) {}
    TemplateArg(long long v) : value(int64_t(v)) {}
    TemplateArg(unsigned v) : value(int64_t(v)) {}
    TemplateArg(unsigned long v) : value(int64_t(v)) {}
    TemplateArg(unsigned long long v) : value(int64_t(v)) {}
    TemplateArg(double v) : value(v) {}
    TemplateArg(float v) : value(double(v)) {}
    TemplateArg(const QString& v) : value(v) {}
    TemplateArg(const char* v) : value(QString::fromUtf8(v)) {}
    TemplateArg(const std::string& v) : value(QString::fromStdString(v)) {}
};

QString fillTemplate(const QString& tmpl, std::initializer_list<TemplateArg> args);

// `value` with exactly `decimals` fraction digits, as "%.Nf" prints it in the C locale.
QString formatFixed(double value, int decimals);
// `value` as "%g" prints it in the C locale (six significant digits, trailing zeros dropped).
QString formatGeneral(double value);

#pragma once
// Fills a looked-up template ("%@", "%d", "%lld", "%02d", "%.1f", "%%", positional "%1$@") with values.
// Numbers always use a decimal point and no grouping, with printf rounding, independent of the locale.

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <variant>

struct TemplateArg {
    std::variant<int64_t, double, QString> value;
    TemplateArg(int v) : value(int64_t(v)) {}
    TemplateArg(long v) : value(int64_t(v)) {}
    TemplateArg(long long v) : value(int64_t(v)) {}
    TemplateArg(unsigned v) : value(int64_t(v)) {}
    TemplateArg(double v) : value(v) {}
    TemplateArg(const QString& v) : value(v) {}
    TemplateArg(const char* v) : value(QString::fromUtf8(v)) {}
};

QString fillTemplate(const QString& tmpl, std::initializer_list<TemplateArg> args);

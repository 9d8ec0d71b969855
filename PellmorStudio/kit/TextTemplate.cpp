/*
 * Turns a printf-like template and its arguments into text. fillTemplate scans the template once
 * from left to right, reads each placeholder into a Spec, picks the argument by position or by a
 * running counter, and lets render choose the conversion. Digits come from std::to_chars,
 * std::to_string and QString::number, and sign and padding are added afterwards in one place.
 * formatFixed and formatGeneral skip the parsing and go straight to the floating-point step.
 */
#include "kit/TextTemplate.h"

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// One parsed placeholder without its argument position. A width of 0 pads nothing, but a precision
// of 0 is a real request and so differs from -1.
struct Spec {
    bool leftAlign = false;
    bool zeroPad = false;
    bool plusSign = false;
    bool spaceSign = false;
    int width = 0;
    int precision = -1;  // -1: none given
    QChar conversion;
};

// printf's texts for the values that have no digits.
std::string nonFinite(double value, bool upper)
{
    std::string text = std::isnan(value) ? "nan" : "inf";
    if (upper)
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Infinity keeps its minus sign at the front, where padNumber looks for it; the sign of a NaN
    // is dropped.
    if (std::signbit(value) && !std::isnan(value)) text.insert(text.begin(), '-');
    return text;
}

// The precision must not be negative. The largest double has 309 integer digits, so with sign,
// point and 400 decimals the text needs at most 711 of the 800 characters, and the call cannot run
// out of room.
std::string charsOf(double value, std::chars_format format, int precision)
{
    // Precision 1074 and ~310 integer digits fit; cap the precision the way a sane template would.
    precision = std::min(precision, 400);
    std::vector<char> buffer(size_t(precision) + 400);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
    // to_chars writes no terminating zero; result.ptr marks the end of the text.
    return std::string(buffer.data(), result.ptr);
}

// Values without digits leave first, then a missing precision becomes 6. Conversions other than e
// and g print in fixed notation. Capitals are applied to the finished text, so E turns 1.5e+03
// into 1.5E+03.
std::string formatFloating(double value, QChar conversion, int precision)
{
    const bool upper = conversion.isUpper();
    if (!std::isfinite(value)) return nonFinite(value, upper);
    if (precision < 0) precision = 6;
    std::string text;
    switch (conversion.toLatin1()) {
    case 'e':
    case 'E':
        text = charsOf(value, std::chars_format::scientific, precision);
        break;
    case 'g':
    case 'G':
        // For g the precision counts significant digits, and printf reads 0 as 1.
        text = charsOf(value, std::chars_format::general, precision == 0 ? 1 : precision);
        break;
    default:
        text = charsOf(value, std::chars_format::fixed, precision);
        break;
    }
    if (upper)
        for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string shortestText(double value)
{
    if (!std::isfinite(value)) return nonFinite(value, false);
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The argument must hold a number, since std::get throws for text; render deals with text before
// calling this. NaN and infinity give 0, and -2.7 gives -2.
int64_t integerOf(const TemplateArg& arg)
{
    if (auto* i = std::get_if<int64_t>(&arg.value)) return *i;
    const double d = std::get<double>(arg.value);
    if (!std::isfinite(d)) return 0;
    // The constant is 2^63 as a double, one more than INT64_MAX, so the test must include
    // equality: converting that value would be undefined.
    if (d >= 9.2233720368547758e18) return INT64_MAX;
    if (d <= -9.2233720368547758e18) return INT64_MIN;
    return int64_t(std::trunc(d));
}

// Like integerOf, this needs a numeric argument. Integers beyond 2^53 may be rounded to the
// nearest double.
double floatingOf(const TemplateArg& arg)
{
    if (auto* i = std::get_if<int64_t>(&arg.value)) return double(*i);
    return std::get<double>(arg.value);
}

// Puts sign and padding around the digits of a number.
QString padNumber(std::string digits, const Spec& spec, bool allowZeroPad)
{
    std::string sign;
    if (!digits.empty() && digits[0] == '-') {
        sign = "-";
        digits.erase(digits.begin());
    } else if (spec.plusSign) {
        sign = "+";
    } else if (spec.spaceSign) {
        sign = " ";
    }
    const int length = int(sign.size() + digits.size());
    if (length < spec.width) {
        // Zeros go between sign and digits, spaces before the sign: -5 in width 4 becomes "-005"
        // or "  -5". Left alignment wins over the zero flag, because zeros after the digits would
        // change the number.
        const size_t fill = size_t(spec.width - length);
        if (spec.leftAlign) digits.append(fill, ' ');
        else if (spec.zeroPad && allowZeroPad) digits.insert(0, fill, '0');
        else sign.insert(0, fill, ' ');
    }
    return QString::fromStdString(sign + digits);
}

// Pads with spaces only and never shortens; a zero flag has no effect on text.
QString padText(const QString& text, const Spec& spec)
{
    if (text.size() >= spec.width) return text;
    const QString fill(spec.width - text.size(), QLatin1Char(' '));
    return spec.leftAlign ? text + fill : fill + text;
}

QString render(const TemplateArg& arg, const Spec& spec)
{
    const char conversion = spec.conversion.toLatin1();
    if (auto* text = std::get_if<QString>(&arg.value)) {
        // A text never becomes a number; it is shown as given.
        QString shown = *text;
        // For text the precision is a maximum length: "%.3s" turns "canvas" into "can".
        if ((conversion == '@' || conversion == 's') && spec.precision >= 0) shown.truncate(spec.precision);
        return padText(shown, spec);
    }
    switch (conversion) {
    case '@':
    case 's':
        if (auto* i = std::get_if<int64_t>(&arg.value)) return padText(QString::number(*i), spec);
        return padText(QString::fromStdString(shortestText(std::get<double>(arg.value))), spec);
    case 'd':
    case 'i':
    case 'u': {
        std::string digits = std::to_string(integerOf(arg));
        // For integers the precision is a minimum number of digits, not counting the sign: "%.3d"
        // turns -5 into "-005".
        if (spec.precision >= 0) {
            const bool negative = !digits.empty() && digits[0] == '-';
            const size_t count = digits.size() - (negative ? 1 : 0);
            if (count < size_t(spec.precision)) digits.insert(negative ? 1 : 0, size_t(spec.precision) - count, '0');
        }
        // As in printf, a precision switches off the zero flag, so "%05.3d" with 7 gives "  007".
        return padNumber(digits, spec, spec.precision < 0);
    }
    case 'x':
    case 'X': {
        // A negative number shows its 64-bit two's complement pattern: -1 becomes sixteen f
        // digits.
        const uint64_t bits = uint64_t(integerOf(arg));
        QString hex = QString::number(bits, 16);
        if (conversion == 'X') hex = hex.toUpper();
        return padNumber(hex.toStdString(), spec, true);
    }
    default: {
        const double value = floatingOf(arg);
        // Infinity and NaN are padded with spaces even under the zero flag, so "%05f" gives "
        // inf".
        return padNumber(formatFloating(value, spec.conversion, spec.precision), spec, std::isfinite(value));
    }
    }
}

bool isConversion(QChar c)
{
    return QStringLiteral("@sdiufFeEgGxX").contains(c);
}

// These can be skipped because TemplateArg has already widened its number to 64 bits or to double.
bool isLengthModifier(QChar c)
{
    return QStringLiteral("hlqzjtL").contains(c);
}

}  // namespace

QString fillTemplate(const QString& tmpl, std::initializer_list<TemplateArg> args)
{
    const std::vector<TemplateArg> values(args);
    QString out;
    out.reserve(tmpl.size() + 16);
    size_t nextSequential = 0;
    const qsizetype n = tmpl.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = tmpl[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && tmpl[i + 1] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            i += 2;
            continue;
        }
        // Parse %[n$][flags][width][.precision][length]conversion.
        const qsizetype start = i;
        qsizetype j = i + 1;
        auto readNumber = [&](int& number) {
            bool any = false;
            number = 0;
            while (j < n && tmpl[j].isDigit() && tmpl[j].unicode() < 128) {
                // The cap keeps a long run of digits from overflowing int and limits how much
                // padding a template can ask for.
                number = std::min(number * 10 + (tmpl[j].unicode() - '0'), 100000);
                ++j;
                any = true;
            }
            return any;
        };
        int position = -1;
        {
            // Digits here may be a position or already flags and width, which only a following "$"
            // decides. "%2$@" gives position 1, counted from 0; for "%02d" the scan goes back, so
            // that 0 is read as a flag and 2 as the width.
            const qsizetype save = j;
            int number = 0;
            if (readNumber(number) && j < n && tmpl[j] == QLatin1Char('$') && number > 0) {
                position = number - 1;
                ++j;
            } else {
                j = save;
            }
        }
        Spec spec;
        while (j < n) {
            const QChar f = tmpl[j];
            if (f == QLatin1Char('-')) spec.leftAlign = true;
            else if (f == QLatin1Char('0')) spec.zeroPad = true;
            else if (f == QLatin1Char('+')) spec.plusSign = true;
            else if (f == QLatin1Char(' ')) spec.spaceSign = true;
            else if (f == QLatin1Char('#') || f == QLatin1Char('\'')) {}
            else break;
            ++j;
        }
        readNumber(spec.width);
        if (j < n && tmpl[j] == QLatin1Char('.')) {
            ++j;
            // readNumber sets 0 when no digit follows, so "%.f" means no decimals rather than the
            // default 6.
            readNumber(spec.precision);
        }
        while (j < n && isLengthModifier(tmpl[j])) ++j;
        if (j >= n || !isConversion(tmpl[j])) {
            // Not a placeholder we know: keep the text as written.
            out += tmpl.mid(start, j - start);
            // The character that stopped the scan is not consumed, as it may be a "%" that starts
            // the next placeholder. In "100% off" the "% " is copied and reading goes on at "o".
            // Since j is past start, the loop still advances.
            i = j;
            continue;
        }
        spec.conversion = tmpl[j];
        ++j;
        // A positional placeholder leaves the counter alone, so in "%1$@ %@" both take the first
        // argument. A sequential one without an argument still uses up its number.
        const size_t index = position >= 0 ? size_t(position) : nextSequential++;
        if (index < values.size()) out += render(values[index], spec);
        else out += tmpl.mid(start, j - start);
        i = j;
    }
    return out;
}

// Negative decimals become 0, as formatFloating would take them for a missing precision and print
// 6. With 0 decimals 2.5 gives "2", and -0.2 gives "-0".
QString formatFixed(double value, int decimals)
{
    return QString::fromStdString(formatFloating(value, QLatin1Char('f'), std::max(decimals, 0)));
}

// 25.4 stays "25.4", while 1234567 needs more than six digits and becomes "1.23457e+06".
QString formatGeneral(double value)
{
    return QString::fromStdString(formatFloating(value, QLatin1Char('g'), 6));
}

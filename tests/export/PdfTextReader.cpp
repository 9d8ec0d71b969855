/*
 * Reads back the text a PDF draws, as plain lines or as positioned runs, and checks such runs for
 * layout faults. The raw bytes are first scanned into a map of numbered objects with their streams
 * inflated. Font resource names are then tied to ToUnicode tables, which has to happen before any
 * content stream is walked, because a shown string is just character codes until the font chosen
 * by Tf is known. pdfDrawnText makes a light scan that ignores positions, while pdfTextRuns also
 * tracks matrices and glyph widths. The runs it returns can be passed to pdfLayoutFaults and
 * pdfJoinedText, which need nothing else from the PDF.
 */
#include "PdfTextReader.h"

#include <zlib.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <vector>

namespace stencil::exporttest {

namespace {

// One numbered object of the PDF. The stream is empty both when the object has none and when its
// compressed data could not be inflated to the end.
struct PdfObject {
    std::string dict;    // everything between "obj" and "stream"/"endobj"
    std::string stream;  // the stream data, inflated when it was Flate-compressed
};

// Inflates zlib data in 16 KB steps. The result is all or nothing: damaged or truncated data gives
// an empty string, not the part decoded so far.
std::string inflateAll(const std::string& data) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return {};
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // avail_out is what inflate left unused, so the difference is the number of bytes really
        // written; the last step seldom fills the buffer.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    // The loop leaves on any status but Z_OK. Input that runs out early ends in an error status,
    // not Z_STREAM_END, and so yields the empty string.
    return status == Z_STREAM_END ? out : std::string();
}

// Finds objects by searching for the text " 0 obj" instead of reading the cross-reference table,
// so just generation 0 is recognised. If a number occurs twice, the later object replaces the
// earlier one.
std::map<int, PdfObject> readObjects(const std::string& pdf) {
    std::map<int, PdfObject> objects;
    size_t pos = 0;
    while (true) {
        const size_t at = pdf.find(" 0 obj", pos);
        if (at == std::string::npos) break;
        // Walks back over the digits in front of the match: for "12 0 obj", `at` is the space
        // after 12 and numberStart ends on the 1. If there are no digits, the two stay equal.
        size_t numberStart = at;
        while (numberStart > 0 && std::isdigit(static_cast<unsigned char>(pdf[numberStart - 1]))) --numberStart;
        const size_t bodyStart = at + 6;
        const size_t end = pdf.find("endobj", bodyStart);
        // Not a usable object. Moving pos past the marker is what keeps the outer loop from
        // finding the same match again.
        if (numberStart == at || end == std::string::npos) {
            pos = bodyStart;
            continue;
        }
        const int number = std::stoi(pdf.substr(numberStart, at - numberStart));
        PdfObject object;
        const size_t streamAt = pdf.find("stream", bodyStart);
        // A "stream" found beyond this object's endobj belongs to a later object, so this one is
        // treated as a plain dictionary.
        if (streamAt != std::string::npos && streamAt < end) {
            object.dict = pdf.substr(bodyStart, streamAt - bodyStart);
            // Skips the six letters of "stream" and the line break after them. That break is not
            // data, and left in place it would be taken for the start of the zlib header.
            size_t dataStart = streamAt + 6;
            if (pdf.compare(dataStart, 2, "\r\n") == 0) dataStart += 2;
            else if (pdf[dataStart] == '\n') dataStart += 1;
            // The data is delimited by the endstream keyword, not by /Length. A line break before
            // the keyword therefore stays in the data; inflate stops at the end of its own stream
            // and ignores it.
            const size_t dataEnd = pdf.find("endstream", dataStart);
            const std::string data = pdf.substr(dataStart, dataEnd - dataStart);
            object.stream = object.dict.find("/FlateDecode") != std::string::npos ? inflateAll(data) : data;
        } else {
            object.dict = pdf.substr(bodyStart, end - bodyStart);
        }
        objects[number] = std::move(object);
        pos = end;
    }
    return objects;
}

// Encodes one code point in one to four bytes, six payload bits per continuation byte. For
// example, U+2026 takes the three-byte branch and becomes E2 80 A6.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16BE hex digits to UTF-8.
std::string utf16HexToUtf8(const std::string& hex) {
    std::string out;
    // Four digits make one UTF-16 unit; a shorter remainder at the end is dropped.
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        uint32_t unit = std::stoul(hex.substr(i, 4), nullptr, 16);
        // A high surrogate is joined with the unit after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The extra step of i keeps the low half from being read again as a
        // character of its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 8 <= hex.size()) {
            const uint32_t low = std::stoul(hex.substr(i + 4, 4), nullptr, 16);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 4;
        }
        appendUtf8(out, unit);
    }
    return out;
}

// Maps the character codes of one font to UTF-8. codeBytes says how many string bytes form one
// code, and a code may map to several characters, such as the letters of a ligature.
struct ToUnicode {
    size_t codeBytes = 1;
    std::map<uint32_t, std::string> text;
};

// Collects the bfchar pairs first and the bfrange triples second, so a range entry overwrites a
// single entry for the same code. An empty table results when neither section occurs.
ToUnicode parseCMap(const std::string& cmap) {
    ToUnicode map;
    static const std::regex single(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
    static const std::regex range(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
    // Passes the text between every begin/end marker pair to the callback, since a CMap may hold
    // several blocks of one kind. With the end marker absent, the body runs to the end of the text
    // and the loop stops.
    auto sections = [&](const std::string& begin, const std::string& end, auto&& each) {
        for (size_t pos = cmap.find(begin); pos != std::string::npos; pos = cmap.find(begin, pos)) {
            const size_t stop = cmap.find(end, pos);
            each(cmap.substr(pos + begin.size(), stop - pos - begin.size()));
            pos = stop;
        }
    };
    sections("beginbfchar", "endbfchar", [&](const std::string& body) {
        for (std::sregex_iterator it(body.begin(), body.end(), single), last; it != last; ++it) {
            // Two hex digits make a byte, so <0041> means two-byte codes. The last entry read
            // decides for the whole font.
            map.codeBytes = (*it)[1].length() / 2;
            map.text[std::stoul((*it)[1], nullptr, 16)] = utf16HexToUtf8((*it)[2]);
        }
    });
    sections("beginbfrange", "endbfrange", [&](const std::string& body) {
        for (std::sregex_iterator it(body.begin(), body.end(), range), last; it != last; ++it) {
            map.codeBytes = (*it)[1].length() / 2;
            const uint32_t lo = std::stoul((*it)[1], nullptr, 16), hi = std::stoul((*it)[2], nullptr, 16);
            const std::string first = utf16HexToUtf8((*it)[3]);
            const uint32_t base = std::stoul((*it)[3], nullptr, 16);
            // The codes of a range map to consecutive characters: <0010> <0012> <0041> gives A, B
            // and C. The first code keeps the full destination string, which may hold more than
            // one character. The 65536 cap bounds the loop for a huge range, including one whose
            // upper end is the largest 32-bit value, where code <= hi would always hold.
            for (uint32_t code = lo; code <= hi && code - lo < 65536; ++code) {
                std::string t;
                appendUtf8(t, base + (code - lo));
                map.text[code] = code == lo ? first : t;
            }
        }
    });
    return map;
}

// Splits the string into big-endian codes of codeBytes each and looks them up. A code absent from
// the table becomes U+FFFD, so undecodable text stays visible in the result; leftover bytes too
// few for a code are ignored.
std::string decodeCodes(const std::string& codes, const ToUnicode& font) {
    std::string out;
    for (size_t i = 0; i + font.codeBytes <= codes.size(); i += font.codeBytes) {
        uint32_t code = 0;
        for (size_t k = 0; k < font.codeBytes; ++k) code = (code << 8) | static_cast<unsigned char>(codes[i + k]);
        const auto found = font.text.find(code);
        out += found == font.text.end() ? std::string("\xEF\xBF\xBD") : found->second;
    }
    return out;
}

// A literal string "(...)" starting at s[i]; returns its bytes and moves i past it.
std::string literalString(const std::string& s, size_t& i) {
    std::string out;
    // Balanced inner parentheses belong to the string. depth counts the open ones, and a ')' met
    // at depth 0 is the closing delimiter.
    int depth = 0;
    for (++i; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            if (e >= '0' && e <= '7') {
                int value = 0;
                // Up to three octal digits form one byte: \101 is 64 + 0 + 1 = 65, an "A". The
                // loop stops one past the last digit, and the --i below cancels the outer loop's
                // own ++i so that the next character isn't lost.
                for (int k = 0; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k, ++i)
                    value = value * 8 + (s[i] - '0');
                --i;
                out += static_cast<char>(value);
            } else {
                // The two strings are parallel: the position of the letter in `from` picks the
                // control character in `to`. Any other escaped character, such as a parenthesis or
                // backslash, stands for itself.
                const std::string from = "nrtbf", to = "\n\r\t\b\f";
                const size_t k = from.find(e);
                out += k == std::string::npos ? e : to[k];
            }
        } else if (c == '(') {
            ++depth;
            out += c;
        } else if (c == ')') {
            if (depth-- == 0) {
                ++i;
                return out;
            }
            out += c;
        } else {
            out += c;
        }
    }
    // Reached when the closing parenthesis is missing; the bytes gathered so far are returned.
    return out;
}

// A hex string "<...>" starting at s[i]; returns its bytes and moves i past it.
std::string hexString(const std::string& s, size_t& i) {
    std::string digits;
    for (++i; i < s.size() && s[i] != '>'; ++i)
        if (std::isxdigit(static_cast<unsigned char>(s[i]))) digits += s[i];
    ++i;
    // An odd digit count is completed with a zero, so <414> reads as the bytes 41 40. Non-hex
    // characters between the digits were already left out above.
    if (digits.size() % 2) digits += '0';
    std::string out;
    for (size_t k = 0; k < digits.size(); k += 2) out += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
    return out;
}

}  // namespace

// Returns one line per showing operator. Streams are visited in object-number order, which is the
// map's order and need not be page order.
std::string pdfDrawnText(const std::string& pdf) {
    const std::map<int, PdfObject> objects = readObjects(pdf);

    // Font resource names ("/f-0-1 12 0 R") to the ToUnicode table of that font object.
    std::map<std::string, ToUnicode> fonts;
    // Text is decoded only for resource names of this f-number-number form. The table is keyed by
    // name for the whole document, not per page, so where a name recurs the entry read last
    // applies.
    static const std::regex resource(R"(/(f-\d+-\d+)\s+(\d+) 0 R)");
    static const std::regex toUnicode(R"(/ToUnicode\s+(\d+) 0 R)");
    for (const auto& [number, object] : objects) {
        for (std::sregex_iterator it(object.dict.begin(), object.dict.end(), resource), last; it != last; ++it) {
            const auto font = objects.find(std::stoi((*it)[2]));
            std::smatch m;
            // A font without a ToUnicode entry gets no table here, and the strings shown with it
            // are later left out of the result.
            if (font == objects.end() || !std::regex_search(font->second.dict, m, toUnicode)) continue;
            const auto cmap = objects.find(std::stoi(m[1]));
            if (cmap != objects.end()) fonts[(*it)[1]] = parseCMap(cmap->second.stream);
        }
    }

    // Content streams: follow the font set by "/name size Tf" and decode every string shown by Tj, TJ,
    // ' or ". A run ends with its showing operator.
    std::string text;
    for (const auto& [number, object] : objects) {
        const std::string& s = object.stream;
        // Limits the scan to streams that could select a font. /Length1 marks an embedded font
        // program, whose binary data may contain the letters Tf by chance.
        if (s.find("Tf") == std::string::npos || object.dict.find("/Length1") != std::string::npos) continue;
        const ToUnicode* font = nullptr;
        std::string lastName, run;
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            // This test must come before the one for a single '<', or the dictionary would be read
            // as a hex string.
            if (s.compare(i, 2, "<<") == 0) {
                i += 2;  // a dictionary, not a string
            } else if (c == '(' || c == '<') {
                // The string is consumed even when no font is set, because the call moves i past
                // it. Pieces collect in `run`, so [(He) -20 (llo)] TJ comes out as one "Hello";
                // the number between them is stepped over.
                const std::string codes = c == '(' ? literalString(s, i) : hexString(s, i);
                if (font) run += decodeCodes(codes, *font);
            } else if (c == '/') {
                size_t end = i + 1;
                while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) &&
                       !std::strchr("/[]()<>", s[end]))
                    ++end;
                // Remembers the latest name, since Tf comes after its operands: in "/f-0-1 12 Tf"
                // this is still f-0-1 when the operator is reached.
                lastName = s.substr(i + 1, end - i - 1);
                i = end;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'' || c == '"') {
                size_t end = i + 1;
                while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '*')) ++end;
                const std::string op = s.substr(i, end - i);
                if (op == "Tf") {
                    const auto found = fonts.find(lastName);
                    // The pointer stays valid because the fonts map isn't changed after the first
                    // loop.
                    font = found == fonts.end() ? nullptr : &found->second;
                } else if ((op == "Tj" || op == "TJ" || op == "'" || op == "\"") && !run.empty()) {
                    text += run + "\n";
                    run.clear();
                }
                i = end;
            } else {
                ++i;
            }
        }
    }
    return text;
}

namespace {

// Glyph widths of a font in thousandths of its size: /FirstChar + /Widths of a simple font, or /W and
// /DW of the descendant of a composite (Type0) font.
struct FontMetrics {
    ToUnicode unicode;
    std::map<uint32_t, double> widths;
    // Width of codes without an entry. It stays 0 for a simple font; a composite font sets it from
    // /DW.
    double defaultWidth = 0;

    double width(uint32_t code) const {
        const auto found = widths.find(code);
        return found == widths.end() ? defaultWidth : found->second;
    }
};

// Extracts decimal numbers in order, whatever stands between them: "500 -12.5 .25" gives three
// values.
std::vector<double> numbersIn(const std::string& text) {
    std::vector<double> numbers;
    static const std::regex number(R"(-?\d+(?:\.\d+)?|-?\.\d+)");
    for (std::sregex_iterator it(text.begin(), text.end(), number), last; it != last; ++it)
        numbers.push_back(std::stod(it->str()));
    return numbers;
}

// The text between the brackets that follow `key` in `dict` (nested brackets included).
std::string bracketed(const std::string& dict, const std::string& key) {
    const size_t at = dict.find(key);
    if (at == std::string::npos) return {};
    const size_t open = dict.find('[', at);
    if (open == std::string::npos) return {};
    // Counts nesting so that "/W [1 [500 600] 7 9 250]" returns everything up to the outer
    // bracket. A missing key, no bracket after it or an unclosed bracket gives an empty string.
    int depth = 0;
    for (size_t i = open; i < dict.size(); ++i) {
        if (dict[i] == '[') ++depth;
        if (dict[i] == ']' && --depth == 0) return dict.substr(open + 1, i - open - 1);
    }
    return {};
}

// Object number of a "key n 0 R" entry. The key goes into the regex unescaped, so it must hold no
// special characters. An array after the key doesn't match, which pdfTextRuns relies on to tell
// the two forms of /Contents apart.
std::optional<int> reference(const std::string& dict, const std::string& key) {
    const std::regex ref(key + R"(\s+(\d+) 0 R)");
    std::smatch m;
    if (!std::regex_search(dict, m, ref)) return std::nullopt;
    return std::stoi(m[1]);
}

// The white space required after the key keeps a longer key with the same beginning from matching.
std::optional<double> numberAfter(const std::string& dict, const std::string& key) {
    const std::regex value(key + R"(\s+(-?[\d.]+))");
    std::smatch m;
    if (!std::regex_search(dict, m, value)) return std::nullopt;
    return std::stod(m[1]);
}

// Gathers the code table and the widths of one font. Whatever can't be found is left at its
// default, so a font with a broken link still yields usable, if partly empty, metrics.
FontMetrics fontMetrics(const std::map<int, PdfObject>& objects, const PdfObject& font) {
    FontMetrics metrics;
    if (const auto cmap = reference(font.dict, "/ToUnicode"))
        if (const auto found = objects.find(*cmap); found != objects.end())
            metrics.unicode = parseCMap(found->second.stream);
    if (font.dict.find("/Type0") != std::string::npos) {
        // Composite font: the widths live in its descendant, as /W [first [w ...] first last w ...].
        static const std::regex descendant(R"(/DescendantFonts\s*\[\s*(\d+) 0 R)");
        std::smatch m;
        if (!std::regex_search(font.dict, m, descendant)) return metrics;
        const auto child = objects.find(std::stoi(m[1]));
        if (child == objects.end()) return metrics;
        metrics.defaultWidth = numberAfter(child->second.dict, "/DW").value_or(1000);
        const std::string w = bracketed(child->second.dict, "/W");
        size_t i = 0;
        // Reads both forms of /W entry. "10 [500 600] 20 22 700" sets 10 to 500, 11 to 600, and
        // 20, 21 and 22 to 700. What follows the first number decides the form.
        while (i < w.size()) {
            while (i < w.size() && std::isspace(static_cast<unsigned char>(w[i]))) ++i;
            if (i >= w.size()) break;
            size_t end = i;
            while (end < w.size() && !std::isspace(static_cast<unsigned char>(w[end])) && w[end] != '[') ++end;
            const uint32_t first = static_cast<uint32_t>(std::stoul(w.substr(i, end - i)));
            i = end;
            while (i < w.size() && std::isspace(static_cast<unsigned char>(w[i]))) ++i;
            if (i < w.size() && w[i] == '[') {
                const size_t close = w.find(']', i);
                uint32_t code = first;
                for (double width : numbersIn(w.substr(i + 1, close - i - 1))) metrics.widths[code++] = width;
                i = close + 1;
            } else {
                size_t stop = i;
                while (stop < w.size() && !std::isspace(static_cast<unsigned char>(w[stop]))) ++stop;
                const uint32_t last = static_cast<uint32_t>(std::stoul(w.substr(i, stop - i)));
                i = stop;
                while (i < w.size() && std::isspace(static_cast<unsigned char>(w[i]))) ++i;
                size_t valueEnd = i;
                while (valueEnd < w.size() && !std::isspace(static_cast<unsigned char>(w[valueEnd]))) ++valueEnd;
                const double width = std::stod(w.substr(i, valueEnd - i));
                i = valueEnd;
                // The inclusive range is capped at 65536 codes, as in parseCMap, to bound the
                // loop.
                for (uint32_t code = first; code <= last && code - first < 65536; ++code) metrics.widths[code] = width;
            }
        }
        return metrics;
    }
    // Widths of a simple font are listed from /FirstChar on: with 32 and [278 355], code 32 gets
    // 278 and code 33 gets 355.
    const uint32_t first = static_cast<uint32_t>(numberAfter(font.dict, "/FirstChar").value_or(0));
    uint32_t code = first;
    for (double width : numbersIn(bracketed(font.dict, "/Widths"))) metrics.widths[code++] = width;
    return metrics;
}

// A 2-D affine matrix [a b c d e f] as PDF writes them: x' = a x + c y + e, y' = b x + d y + f.
struct Matrix {
    // The defaults form the identity matrix, so a plain Matrix{} leaves points where they are.
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // This matrix applied first, then `then`.
    Matrix operator*(const Matrix& then) const {
        // The order matters: moving by 10 and then scaling by 2 gives an offset of 20, whereas
        // scaling first gives 10.
        return {a * then.a + b * then.c,         a * then.b + b * then.d,         c * then.a + d * then.c,
                c * then.b + d * then.d,         e * then.a + f * then.c + then.e, e * then.b + f * then.d + then.f};
    }
    double x(double px, double py) const { return a * px + c * py + e; }
    double y(double px, double py) const { return b * px + d * py + f; }
};

// A parsed operand. `kind` says which of the other fields carries the value; the rest stay empty
// or zero.
struct Operand {
    enum class Kind { number, string, name, array } kind = Kind::number;
    double number = 0;
    std::string text;              // string bytes or name
    std::vector<Operand> items;    // array elements (numbers and strings)
};

// Reads one operand or operator at s[i]; an operator comes back as a name-less `op`.
bool nextToken(const std::string& s, size_t& i, Operand& operand, std::string& op) {
    // An empty op on return tells the caller that `operand` was filled. When an operator is read,
    // `operand` keeps its old value. The result is false only at the end of the data.
    op.clear();
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '%') {
            while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
        } else {
            break;
        }
    }
    if (i >= s.size()) return false;
    const char c = s[i];
    // Checked before the single '<' of a hex string. Either delimiter is reported as an operator,
    // so a caller that clears its operands after each operator also drops what was read inside the
    // dictionary.
    if (s.compare(i, 2, "<<") == 0 || s.compare(i, 2, ">>") == 0) {
        i += 2;
        op = "<<";  // dictionaries (inline images, marked content) are skipped
        return true;
    }
    if (c == '(') {
        operand = Operand{Operand::Kind::string, 0, literalString(s, i), {}};
    } else if (c == '<') {
        operand = Operand{Operand::Kind::string, 0, hexString(s, i), {}};
    } else if (c == '/') {
        size_t end = i + 1;
        while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) && !std::strchr("/[]()<>", s[end]))
            ++end;
        operand = Operand{Operand::Kind::name, 0, s.substr(i + 1, end - i - 1), {}};
        i = end;
    } else if (c == '[') {
        ++i;
        Operand array{Operand::Kind::array, 0, {}, {}};
        Operand item;
        std::string inner;
        // Elements are read by recursion. The closing bracket has to be looked for first, because
        // nextToken would return it as an operator. Operators inside the array are dropped, and an
        // array cut off by the end of the data keeps the elements read so far.
        while (i < s.size()) {
            while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (i < s.size() && s[i] == ']') {
                ++i;
                break;
            }
            if (!nextToken(s, i, item, inner)) break;
            if (inner.empty()) array.items.push_back(item);
        }
        operand = std::move(array);
    } else if (c == '-' || c == '+' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
        size_t end = i + 1;
        while (end < s.size() && (std::isdigit(static_cast<unsigned char>(s[end])) || s[end] == '.')) ++end;
        // atof gives 0 for a lone sign or dot, where std::stod would throw.
        operand = Operand{Operand::Kind::number, std::atof(s.substr(i, end - i).c_str()), {}, {}};
        i = end;
    } else {
        // Whatever is left is an operator. It takes at least one character, so i moves on even for
        // a stray bracket. The quote marks are accepted because ' and " are showing operators
        // themselves.
        size_t end = i + 1;
        while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '*' ||
                                  s[end] == '\'' || s[end] == '"'))
            ++end;
        op = s.substr(i, end - i);
        i = end;
    }
    return true;
}

// Object numbers of all references in the text, in their written order: "3 0 R 7 0 R" gives 3 and
// 7.
std::vector<int> references(const std::string& text) {
    std::vector<int> numbers;
    static const std::regex ref(R"((\d+) 0 R)");
    for (std::sregex_iterator it(text.begin(), text.end(), ref), last; it != last; ++it)
        numbers.push_back(std::stoi((*it)[1]));
    return numbers;
}

// Adjustments of a TJ array smaller than this (thousandths of the font size) are kerning inside one
// run; larger ones start a new run.
constexpr double kRunGap = 250;

}  // namespace

// Interprets the content streams page by page and returns runs with position, size and width. x
// grows to the right and y downwards from the top of the page, the reverse of PDF's own y axis.
std::vector<PdfTextRun> pdfTextRuns(const std::string& pdf) {
    const std::map<int, PdfObject> objects = readObjects(pdf);
    // Fonts without a ToUnicode table are kept here, unlike in pdfDrawnText, because their widths
    // are still needed to move the text position.
    std::map<std::string, FontMetrics> fonts;
    static const std::regex resource(R"(/(f-\d+-\d+)\s+(\d+) 0 R)");
    for (const auto& [number, object] : objects)
        for (std::sregex_iterator it(object.dict.begin(), object.dict.end(), resource), last; it != last; ++it)
            if (const auto font = objects.find(std::stoi((*it)[2])); font != objects.end())
                fonts[(*it)[1]] = fontMetrics(objects, font->second);

    // Pages in the order of the page tree.
    std::vector<int> pages;
    for (const auto& [number, object] : objects)
        if (object.dict.find("/Type /Pages") != std::string::npos)
            for (int kid : references(bracketed(object.dict, "/Kids"))) pages.push_back(kid);

    std::vector<PdfTextRun> runs;
    for (size_t pageIndex = 0; pageIndex < pages.size(); ++pageIndex) {
        const auto page = objects.find(pages[pageIndex]);
        if (page == objects.end()) continue;
        const std::vector<double> box = numbersIn(bracketed(page->second.dict, "/MediaBox"));
        // The fourth number is the top edge, from which y is measured. The fixed height applies
        // when the page itself has no box of four numbers.
        const double height = box.size() == 4 ? box[3] : 841.89;
        std::vector<int> contents;
        if (const auto single = reference(page->second.dict, "/Contents")) contents.push_back(*single);
        else contents = references(bracketed(page->second.dict, "/Contents"));

        for (int content : contents) {
            const auto stream = objects.find(content);
            if (stream == objects.end()) continue;
            const std::string& s = stream->second.stream;
            std::vector<Matrix> saved;
            // ctm maps user space to the page, tm is where the next glyph goes, and tlm is the
            // start of the current line. tm moves with every glyph; tlm stays until a line or
            // matrix operator changes it.
            Matrix ctm, tm, tlm;
            const FontMetrics* font = nullptr;
            double fontSize = 0, charSpacing = 0, wordSpacing = 0, scaling = 1, leading = 0;
            // Operands come before their operator in a content stream, so they pile up here until
            // one arrives.
            std::vector<Operand> operands;
            Operand operand;
            std::string op;

            // Draws `codes` at the text matrix and moves it on; the run is added to `run`.
            auto show = [&](const std::string& codes, PdfTextRun& run) {
                // With no known font the text stays empty, and finish then discards the run.
                if (!font) return;
                const size_t bytes = font->unicode.codeBytes;
                for (size_t k = 0; k + bytes <= codes.size(); k += bytes) {
                    uint32_t code = 0;
                    for (size_t b = 0; b < bytes; ++b) code = (code << 8) | static_cast<unsigned char>(codes[k + b]);
                    // Advance in text space: a width of 500 at size 12 is 6, plus the character
                    // spacing, all times the horizontal scaling. Word spacing is added just for
                    // the single-byte code 32.
                    const double advance = (font->width(code) / 1000 * fontSize + charSpacing +
                                            (bytes == 1 && code == 32 ? wordSpacing : 0)) *
                                           scaling;
                    // The shift stands on the left so that it is applied before tm and is scaled
                    // or rotated with the text.
                    tm = Matrix{1, 0, 0, 1, advance, 0} * tm;
                }
                run.text += decodeCodes(codes, font->unicode);
            };
            auto begin = [&]() {
                // Captures the start of a run, so it must be called before show moves tm. With a
                // page height of 800, a baseline at 700 becomes y = 100. The size includes the
                // matrix scale: font size 1 under a matrix scaling by 12 reports 12.
                const Matrix m = tm * ctm;
                PdfTextRun run;
                run.page = int(pageIndex);
                run.x = m.x(0, 0);
                run.y = height - m.y(0, 0);
                run.size = std::abs(fontSize * std::hypot(m.c, m.d));
                return run;
            };
            auto finish = [&](PdfTextRun& run) {
                // The width is the distance tm has travelled in x since begin, so this must run
                // before any gap that should not count. Runs without text are dropped.
                const Matrix m = tm * ctm;
                run.width = m.x(0, 0) - run.x;
                if (!run.text.empty()) runs.push_back(run);
            };
            // Operand counted from the end, 1 being the last, so surplus operands in front do no
            // harm. A missing or non-numeric one reads as 0.
            auto number = [&](size_t fromEnd) {
                return operands.size() >= fromEnd && operands[operands.size() - fromEnd].kind == Operand::Kind::number
                           ? operands[operands.size() - fromEnd].number
                           : 0.0;
            };
            auto nextLine = [&](double tx, double ty) {
                // The offset is taken from the start of the line, not from tm, which has already
                // moved past the text shown on it.
                tlm = Matrix{1, 0, 0, 1, tx, ty} * tlm;
                tm = tlm;
            };

            for (size_t i = 0; nextToken(s, i, operand, op);) {
                if (op.empty()) {
                    operands.push_back(operand);
                    continue;
                }
                if (op == "q") {
                    saved.push_back(ctm);
                } else if (op == "Q") {
                    // A Q with nothing saved leaves the matrix as it is.
                    if (!saved.empty()) {
                        ctm = saved.back();
                        saved.pop_back();
                    }
                } else if (op == "cm") {
                    // The new matrix is applied before the existing one, so nested cm operators
                    // add up. number(6) is the first of the six operands.
                    ctm = Matrix{number(6), number(5), number(4), number(3), number(2), number(1)} * ctm;
                } else if (op == "BT") {
                    // A text object starts at the origin, while font, spacing and leading carry
                    // over from the previous one.
                    tm = tlm = Matrix{};
                } else if (op == "Tm") {
                    tm = tlm = Matrix{number(6), number(5), number(4), number(3), number(2), number(1)};
                } else if (op == "Td") {
                    nextLine(number(2), number(1));
                } else if (op == "TD") {
                    // The leading is the downward distance: "0 -14 TD" stores 14, and a later T*
                    // moves down by 14 again.
                    leading = -number(1);
                    nextLine(number(2), number(1));
                } else if (op == "T*") {
                    nextLine(0, -leading);
                } else if (op == "TL") {
                    leading = number(1);
                } else if (op == "Tc") {
                    charSpacing = number(1);
                } else if (op == "Tw") {
                    wordSpacing = number(1);
                } else if (op == "Tz") {
                    scaling = number(1) / 100;
                } else if (op == "Tf") {
                    fontSize = number(1);
                    // The font name stands before the size. An unknown name sets a null font,
                    // which makes later strings produce no runs.
                    const auto found = operands.size() >= 2 ? fonts.find(operands[operands.size() - 2].text) : fonts.end();
                    font = found == fonts.end() ? nullptr : &found->second;
                } else if ((op == "Tj" || op == "'" || op == "\"") && !operands.empty()) {
                    // The two quote operators move to the next line before showing, so this has to
                    // come before begin records the position.
                    if (op != "Tj") nextLine(0, -leading);
                    PdfTextRun run = begin();
                    show(operands.back().text, run);
                    finish(run);
                } else if (op == "TJ" && !operands.empty()) {
                    PdfTextRun run = begin();
                    for (const Operand& item : operands.back().items) {
                        if (item.kind == Operand::Kind::number) {
                            // A large adjustment splits the run. At size 10, -300 moves tm right
                            // by 3; finishing first keeps that gap out of the old run's width, and
                            // beginning afterwards puts the new run's x behind it.
                            if (std::abs(item.number) >= kRunGap) {
                                finish(run);
                                tm = Matrix{1, 0, 0, 1, -item.number / 1000 * fontSize * scaling, 0} * tm;
                                run = begin();
                            } else {
                                // A small adjustment moves the position too but stays within the
                                // run, so it counts towards the width.
                                tm = Matrix{1, 0, 0, 1, -item.number / 1000 * fontSize * scaling, 0} * tm;
                            }
                        } else {
                            show(item.text, run);
                        }
                    }
                    finish(run);
                }
                // Done for unknown operators as well, or their operands would be mistaken for
                // those of the next one.
                operands.clear();
            }
        }
    }
    return runs;
}

// Reports runs outside the margins, runs containing an ellipsis and pairs of runs that overlap on
// a page. An empty result means none was found. left and right use the same units as the runs' x.
std::vector<std::string> pdfLayoutFaults(const std::vector<PdfTextRun>& runs, double left, double right) {
    constexpr double slack = 0.05;  // points; rounding of positions in the file
    std::vector<std::string> faults;
    auto where = [](const PdfTextRun& r) {
        char buf[96];
        // Just the numbers go through the fixed buffer; the text is added as a string, so its
        // length doesn't matter. Pages count from 0 in the runs and from 1 in the message.
        std::snprintf(buf, sizeof buf, " (page %d, x %.1f–%.1f, y %.1f)", r.page + 1, r.x, r.right(), r.y);
        return "\"" + r.text + "\"" + buf;
    };
    for (size_t i = 0; i < runs.size(); ++i) {
        const PdfTextRun& a = runs[i];
        if (a.x < left - slack || a.right() > right + slack) faults.push_back("outside the margins: " + where(a));
        if (a.text.find("\u2026") != std::string::npos) faults.push_back("cut off: " + where(a));
        // Starting after i compares each pair once and no run with itself.
        for (size_t k = i + 1; k < runs.size(); ++k) {
            const PdfTextRun& b = runs[k];
            if (a.page != b.page) continue;
            // Boxes must overlap by more than the slack in both directions. A run ending at 100
            // and one starting at 99.97 count as touching, since 99.97 is not below 99.95.
            const bool across = a.x < b.right() - slack && b.x < a.right() - slack;
            const bool down = a.top() < b.bottom() - slack && b.top() < a.bottom() - slack;
            if (across && down) faults.push_back("overlap: " + where(a) + " and " + where(b));
        }
    }
    return faults;
}

// Puts a single space between runs, in the order given, whatever their distance or line, so text
// broken across lines can be searched as one string.
std::string pdfJoinedText(const std::vector<PdfTextRun>& runs) {
    std::string text;
    for (const PdfTextRun& r : runs) text += (text.empty() ? "" : " ") + r.text;
    return text;
}

}  // namespace stencil::exporttest

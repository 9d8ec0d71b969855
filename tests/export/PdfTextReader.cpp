#include "PdfTextReader.h"

#include <zlib.h>

#include <cctype>
#include <cstring>
#include <cstdint>
#include <map>
#include <regex>
#include <vector>

namespace stencil::exporttest {

namespace {

struct PdfObject {
    std::string dict;    // everything between "obj" and "stream"/"endobj"
    std::string stream;  // the stream data, inflated when it was Flate-compressed
};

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
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return status == Z_STREAM_END ? out : std::string();
}

std::map<int, PdfObject> readObjects(const std::string& pdf) {
    std::map<int, PdfObject> objects;
    size_t pos = 0;
    while (true) {
        const size_t at = pdf.find(" 0 obj", pos);
        if (at == std::string::npos) break;
        size_t numberStart = at;
        while (numberStart > 0 && std::isdigit(static_cast<unsigned char>(pdf[numberStart - 1]))) --numberStart;
        const size_t bodyStart = at + 6;
        const size_t end = pdf.find("endobj", bodyStart);
        if (numberStart == at || end == std::string::npos) {
            pos = bodyStart;
            continue;
        }
        const int number = std::stoi(pdf.substr(numberStart, at - numberStart));
        PdfObject object;
        const size_t streamAt = pdf.find("stream", bodyStart);
        if (streamAt != std::string::npos && streamAt < end) {
            object.dict = pdf.substr(bodyStart, streamAt - bodyStart);
            size_t dataStart = streamAt + 6;
            if (pdf.compare(dataStart, 2, "\r\n") == 0) dataStart += 2;
            else if (pdf[dataStart] == '\n') dataStart += 1;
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
    for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
        uint32_t unit = std::stoul(hex.substr(i, 4), nullptr, 16);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 8 <= hex.size()) {
            const uint32_t low = std::stoul(hex.substr(i + 4, 4), nullptr, 16);
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 4;
        }
        appendUtf8(out, unit);
    }
    return out;
}

struct ToUnicode {
    size_t codeBytes = 1;
    std::map<uint32_t, std::string> text;
};

ToUnicode parseCMap(const std::string& cmap) {
    ToUnicode map;
    static const std::regex single(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
    static const std::regex range(R"(<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>\s*<([0-9A-Fa-f]+)>)");
    auto sections = [&](const std::string& begin, const std::string& end, auto&& each) {
        for (size_t pos = cmap.find(begin); pos != std::string::npos; pos = cmap.find(begin, pos)) {
            const size_t stop = cmap.find(end, pos);
            each(cmap.substr(pos + begin.size(), stop - pos - begin.size()));
            pos = stop;
        }
    };
    sections("beginbfchar", "endbfchar", [&](const std::string& body) {
        for (std::sregex_iterator it(body.begin(), body.end(), single), last; it != last; ++it) {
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
            for (uint32_t code = lo; code <= hi && code - lo < 65536; ++code) {
                std::string t;
                appendUtf8(t, base + (code - lo));
                map.text[code] = code == lo ? first : t;
            }
        }
    });
    return map;
}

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
    int depth = 0;
    for (++i; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\' && i + 1 < s.size()) {
            const char e = s[++i];
            if (e >= '0' && e <= '7') {
                int value = 0;
                for (int k = 0; k < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++k, ++i)
                    value = value * 8 + (s[i] - '0');
                --i;
                out += static_cast<char>(value);
            } else {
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
    return out;
}

// A hex string "<...>" starting at s[i]; returns its bytes and moves i past it.
std::string hexString(const std::string& s, size_t& i) {
    std::string digits;
    for (++i; i < s.size() && s[i] != '>'; ++i)
        if (std::isxdigit(static_cast<unsigned char>(s[i]))) digits += s[i];
    ++i;
    if (digits.size() % 2) digits += '0';
    std::string out;
    for (size_t k = 0; k < digits.size(); k += 2) out += static_cast<char>(std::stoi(digits.substr(k, 2), nullptr, 16));
    return out;
}

}  // namespace

std::string pdfDrawnText(const std::string& pdf) {
    const std::map<int, PdfObject> objects = readObjects(pdf);

    // Font resource names ("/f-0-1 12 0 R") to the ToUnicode table of that font object.
    std::map<std::string, ToUnicode> fonts;
    static const std::regex resource(R"(/(f-\d+-\d+)\s+(\d+) 0 R)");
    static const std::regex toUnicode(R"(/ToUnicode\s+(\d+) 0 R)");
    for (const auto& [number, object] : objects) {
        for (std::sregex_iterator it(object.dict.begin(), object.dict.end(), resource), last; it != last; ++it) {
            const auto font = objects.find(std::stoi((*it)[2]));
            std::smatch m;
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
        if (s.find("Tf") == std::string::npos || object.dict.find("/Length1") != std::string::npos) continue;
        const ToUnicode* font = nullptr;
        std::string lastName, run;
        for (size_t i = 0; i < s.size();) {
            const char c = s[i];
            if (s.compare(i, 2, "<<") == 0) {
                i += 2;  // a dictionary, not a string
            } else if (c == '(' || c == '<') {
                const std::string codes = c == '(' ? literalString(s, i) : hexString(s, i);
                if (font) run += decodeCodes(codes, *font);
            } else if (c == '/') {
                size_t end = i + 1;
                while (end < s.size() && !std::isspace(static_cast<unsigned char>(s[end])) &&
                       !std::strchr("/[]()<>", s[end]))
                    ++end;
                lastName = s.substr(i + 1, end - i - 1);
                i = end;
            } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '\'' || c == '"') {
                size_t end = i + 1;
                while (end < s.size() && (std::isalnum(static_cast<unsigned char>(s[end])) || s[end] == '*')) ++end;
                const std::string op = s.substr(i, end - i);
                if (op == "Tf") {
                    const auto found = fonts.find(lastName);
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

}  // namespace stencil::exporttest

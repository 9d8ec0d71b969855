#include "StencilCore/model/ProjectFileDecoder.h"

#include "StencilCore/model/ProjectDocumentMembers.h"

#include <array>
#include <iterator>
#include <mutex>
#include <new>
#include <set>
#include <vector>

namespace stencil {

namespace {

using Json = nlohmann::json;

// The top-level members the document reads; every other member is skipped while parsing.
const std::set<std::string, std::less<>>& readMembers() {
    static const std::set<std::string, std::less<>> names(projectDocumentMemberNames().begin(),
                                                          projectDocumentMemberNames().end());
    return names;
}

// Top-level members carried as Base64 that may be large: decoded from the file's text directly.
constexpr std::array<std::string_view, 2> carriedBytesMembers = {"embeddedImage", "patternFoilsData"};

struct LimitExceeded {
    const char* what;
    int64_t limit;
};
struct Cancelled {};

// ---- Carried bytes ------------------------------------------------------------------------------------

// A top-level member whose value is a string, by the positions of its quotes.
struct CarriedText {
    std::string_view member;
    std::size_t valueStart = 0;  // the opening quote
    std::size_t valueEnd = 0;    // one past the closing quote; 0 for a value the parse reads itself
    bool escaped = false;        // the text holds escapes (a writer may well write "/" as "\/")
};

// The plain-string values of the carried-bytes members in the top-level object, in file order. Empty when
// the text is not an object this simple scan can follow; the parse then reads the text as it is.
std::vector<CarriedText> findCarriedTexts(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    const auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    };
    // Past a string starting at i; whether it held an escape.
    const auto skipString = [&](bool& escaped) {
        escaped = false;
        ++i;
        while (i < n && text[i] != '"') {
            if (text[i] == '\\') {
                escaped = true;
                ++i;
            }
            ++i;
        }
        if (i >= n) return false;
        ++i;
        return true;
    };
    std::vector<CarriedText> found;
    skipSpace();
    if (i >= n || text[i] != '{') return {};
    ++i;
    for (;;) {
        skipSpace();
        if (i < n && text[i] == '}') return found;
        if (i >= n || text[i] != '"') return {};
        const std::size_t keyStart = i + 1;
        bool keyEscaped = false;
        if (!skipString(keyEscaped)) return {};
        const std::string_view key = text.substr(keyStart, i - 1 - keyStart);
        skipSpace();
        if (i >= n || text[i] != ':') return {};
        ++i;
        skipSpace();
        if (i >= n) return {};
        const std::size_t valueStart = i;
        if (text[i] == '"') {
            bool escaped = false;
            if (!skipString(escaped)) return {};
            for (std::string_view member : carriedBytesMembers) {
                if (key != member) continue;
                // A member named with escapes is read by the parse; its record only says the last value is
                // not ours. An escaped value is decoded from the file's text as well, escapes resolved on the way.
                found.push_back(keyEscaped ? CarriedText{member, 0, 0} : CarriedText{member, valueStart, i, escaped});
            }
        } else {
            for (std::string_view member : carriedBytesMembers) {
                if (key == member) found.push_back({member, 0, 0});
            }
            int depth = 0;
            while (i < n) {
                const char c = text[i];
                if (c == '"') {
                    bool escaped = false;
                    if (!skipString(escaped)) return {};
                    continue;
                }
                if (c == '[' || c == '{') ++depth;
                if (c == ']' || c == '}') {
                    if (depth == 0) break;
                    --depth;
                }
                if (c == ',' && depth == 0) break;
                ++i;
            }
        }
        skipSpace();
        if (i < n && text[i] == ',') {
            ++i;
            continue;
        }
        if (i < n && text[i] == '}') return found;
        return {};
    }
}

// The file's text read as pieces, so that a carried string can be read as `null` without copying the rest.
class PiecesIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    PiecesIterator() = default;
    PiecesIterator(const std::vector<std::string_view>* pieces, std::size_t piece) : pieces_(pieces), piece_(piece) {
        skipEmpty();
    }
    const char& operator*() const { return (*pieces_)[piece_][offset_]; }
    PiecesIterator& operator++() {
        if (++offset_ == (*pieces_)[piece_].size()) {
            ++piece_;
            offset_ = 0;
            skipEmpty();
        }
        return *this;
    }
    PiecesIterator operator++(int) {
        PiecesIterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const PiecesIterator& a, const PiecesIterator& b) {
        return a.piece_ == b.piece_ && a.offset_ == b.offset_;
    }
    friend bool operator!=(const PiecesIterator& a, const PiecesIterator& b) { return !(a == b); }

private:
    void skipEmpty() {
        while (piece_ < pieces_->size() && (*pieces_)[piece_].empty()) ++piece_;
    }
    const std::vector<std::string_view>* pieces_ = nullptr;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
};

// ---- Counting ---------------------------------------------------------------------------------------------

// The counts the limits are about, of values met in file order: each value (container or not) at its depth,
// with the top-level member it is in and the member key at depth 3, where there is one. The parse and the
// check of a document to be written count through this one class, so that they cannot differ.
class ProjectFileCounter {
public:
    void count(std::size_t depth, const std::string& top, const std::string& keyAtThree) {
        check(++values_, limits_.jsonValues, "jsonValues");
        if (depth < 2) return;
        if (depth == 2 && top == "areaEdits") {
            check(++areaEdits_, limits_.areaEdits, "areaEdits");
            pointsInEdit_ = 0;
        } else if (depth == 4 && top == "areaEdits" && keyAtThree == "points") {
            check(++pointsInEdit_, limits_.pointsPerAreaEdit, "pointsPerAreaEdit");
        } else if (depth == 2 && top == "maskStrokes") {
            check(++maskStrokes_, limits_.maskStrokes, "maskStrokes");
        } else if (depth == 3 && top == "manualBridgesPerLayer") {
            check(++bridgePairs_, limits_.manualBridges, "manualBridges");
        } else if (depth == 2 && top == "layerStates") {
            check(++layerStates_, limits_.layerStates, "layerStates");
        } else if (depth == 2 && top == "layerNames") {
            check(++layerNames_, limits_.layerNames, "layerNames");
        } else if (depth == 4 && top == "layerStates" && keyAtThree == "manualBridges") {
            // Four numbers make a bridge; a remainder is dropped on reading.
            check(++bridgeNumbers_ / 4, limits_.manualBridges, "manualBridges");
        }
    }
    int64_t values() const { return values_; }
    // A container is opened with `depth` containers around it.
    void checkDepth(std::size_t depth) const {
        if (depth >= std::size_t(limits_.jsonDepth)) throw LimitExceeded{"jsonDepth", limits_.jsonDepth};
    }
    // The decoded document: the names its layer states would add to layerNames on opening count as well.
    void checkDocument(const StencilProjectDocument& document) const {
        check(layerNamesAfterRestore(document), limits_.layerNames, "layerNames");
    }

private:
    static void check(int64_t count, int64_t limit, const char* what) {
        if (count > limit) throw LimitExceeded{what, limit};
    }
    // The names of layerNames and the colours whose names the layer states enter beside them, as
    // ProjectLayerRestore::apply does for the states it matches to a layer (at most these).
    static int64_t layerNamesAfterRestore(const StencilProjectDocument& document) {
        int64_t count = document.layerNames ? int64_t(document.layerNames->size()) : 0;
        if (!document.layerStates) return count;
        std::set<std::string_view> added;
        for (const ProjectLayerState& state : *document.layerStates) {
            if (!state.name || state.name->empty()) continue;
            if (document.layerNames && document.layerNames->count(state.colorHex)) continue;
            if (added.insert(state.colorHex).second) ++count;
        }
        return count;
    }

    const ProjectFileLimits limits_ = ProjectFileLimits::current();
    int64_t values_ = 0;
    int64_t areaEdits_ = 0;
    int64_t pointsInEdit_ = 0;
    int64_t maskStrokes_ = 0;
    int64_t bridgePairs_ = 0;
    int64_t bridgeNumbers_ = 0;
    int64_t layerStates_ = 0;
    int64_t layerNames_ = 0;
};

// ---- The tree ---------------------------------------------------------------------------------------------

// Builds the JSON tree of the members the document reads, counting what it keeps against the limits.
class BoundedTreeBuilder {
public:
    BoundedTreeBuilder(Json& root, const CancellationToken* cancel) : root_(root), cancel_(cancel) {}

    bool null() { return add(Json(nullptr)); }
    bool boolean(bool v) { return add(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return add(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t&) { return add(Json(v)); }
    bool string(Json::string_t& v) { return add(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        tick();
        if (skipDepth_ > 0) return true;
        const std::size_t depth = stack_.size();
        keyKept_ = depth != 1 || readMembers().count(k) != 0;
        if (keyKept_) {
            if (keys_.size() <= depth) keys_.resize(depth + 1);
            keys_[depth] = std::move(k);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }
    const ProjectFileCounter& counter() const { return counter_; }

private:
    void tick() {
        if (cancel_ && (++events_ & 0xFFFF) == 0 && cancel_->isCancelled()) throw Cancelled{};
    }
    // Whether a value at the current depth is kept.
    bool parentKeeps() const {
        if (skipDepth_ > 0) return false;
        return stack_.empty() || stack_.back()->is_array() || keyKept_;
    }
    const std::string& keyAt(std::size_t depth) const {
        static const std::string none;
        return depth < keys_.size() ? keys_[depth] : none;
    }
    // Puts `value` into the tree, where the parse stands; the place it took.
    Json* insert(Json value) {
        const std::size_t depth = stack_.size();
        counter_.count(depth, keyAt(1), keyAt(3));
        if (depth == 0) {
            root_ = std::move(value);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            auto& elements = parent.get_ref<Json::array_t&>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        Json& slot = parent[keys_[depth]];
        slot = std::move(value);
        return &slot;
    }
    bool add(Json value) {
        tick();
        if (parentKeeps()) insert(std::move(value));
        return true;
    }
    bool open(Json::value_t type) {
        tick();
        // Skipped containers are only counted: their nesting costs nothing.
        if (!parentKeeps()) {
            ++skipDepth_;
            return true;
        }
        counter_.checkDepth(stack_.size());
        stack_.push_back(insert(Json(type)));
        keyKept_ = true;
        return true;
    }
    bool close() {
        tick();
        if (skipDepth_ > 0) {
            --skipDepth_;
        } else {
            stack_.pop_back();
        }
        keyKept_ = true;
        return true;
    }

    Json& root_;
    const CancellationToken* cancel_;
    std::vector<Json*> stack_;  // open kept containers
    uint64_t skipDepth_ = 0;    // open skipped containers inside them
    std::vector<std::string> keys_;  // the last kept key at each depth
    bool keyKept_ = true;
    uint64_t events_ = 0;
    ProjectFileCounter counter_;
};

// Counts a tree the way the parse counts what it keeps, in the same order.
void countProjectFileTree(const OrderedJson& value, std::size_t depth, std::vector<std::string>& keys,
                          ProjectFileCounter& counter) {
    static const std::string none;
    counter.count(depth, depth > 1 ? keys[1] : none, depth > 3 ? keys[3] : none);
    if (!value.is_structured()) return;
    counter.checkDepth(depth);
    if (keys.size() <= depth + 1) keys.resize(depth + 2);
    if (value.is_array()) {
        for (const OrderedJson& element : value) countProjectFileTree(element, depth + 1, keys, counter);
        return;
    }
    for (const auto& [key, member] : value.items()) {
        if (depth == 0 && readMembers().count(key) == 0) continue;
        keys[depth + 1] = key;
        countProjectFileTree(member, depth + 1, keys, counter);
    }
}

// Empties the tree from the leaves up. Freeing a tree the ordinary way takes memory for a list of its
// children, which may not be there when memory has run out; this takes none (its recursion is bounded by
// the depth limit).
void releaseTree(Json& value) noexcept {
    if (value.is_array()) {
        auto& elements = value.get_ref<Json::array_t&>();
        while (!elements.empty()) {
            releaseTree(elements.back());
            elements.pop_back();
        }
    } else if (value.is_object()) {
        auto& members = value.get_ref<Json::object_t&>();
        while (!members.empty()) {
            releaseTree(members.begin()->second);
            members.erase(members.begin());
        }
    }
}

// Keeps the decoder's words when there is memory for them; the tree must be freed whatever happens here.
void noteError(ProjectFileDecoding& out, const std::exception& error) noexcept {
    try {
        out.error = error.what();
    } catch (const std::bad_alloc&) {
        out.error.clear();
    }
}

// Parses, reads the document and frees the tree; the carried texts stand as `null` in the tree.
ProjectFileDecoding decodeTree(std::string_view bytes, const std::vector<CarriedText>& carried,
                               const CancellationToken* cancel) {
    ProjectFileDecoding out;
    std::vector<std::string_view> pieces;
    std::size_t from = 0;
    for (const CarriedText& text : carried) {
        if (text.valueEnd == 0) continue;
        pieces.push_back(bytes.substr(from, text.valueStart - from));
        pieces.push_back("null");
        from = text.valueEnd;
    }
    pieces.push_back(bytes.substr(from));

    Json tree;
    try {
        BoundedTreeBuilder builder(tree, cancel);
        const bool parsed = Json::sax_parse(PiecesIterator(&pieces, 0), PiecesIterator(&pieces, pieces.size()),
                                            &builder, Json::input_format_t::json, /*strict=*/true);
        if (!parsed) {
            out.failure = ProjectFileDecoding::Failure::damaged;
            out.error = "not valid JSON";
        } else {
            out.document = StencilProjectDocument::fromJson(JsonReader(tree));
            builder.counter().checkDocument(*out.document);
        }
    } catch (const LimitExceeded& limit) {
        out.failure = ProjectFileDecoding::Failure::limitExceeded;
        out.exceeded = limit.what;
        out.limit = limit.limit;
    } catch (const Cancelled&) {
        out.failure = ProjectFileDecoding::Failure::cancelled;
    } catch (const DecodingError& error) {
        out.failure = ProjectFileDecoding::Failure::damaged;
        noteError(out, error);
    } catch (const Json::exception& error) {
        out.failure = ProjectFileDecoding::Failure::damaged;
        noteError(out, error);
    } catch (const std::bad_alloc&) {
        out.failure = ProjectFileDecoding::Failure::outOfMemory;
    }
    releaseTree(tree);
    if (out.failure != ProjectFileDecoding::Failure::none) out.document.reset();
    return out;
}

// The Base64 text of a JSON string's inside with its escapes resolved, decoded a slice at a time, so that
// no unescaped copy of a large text is ever held. Nothing when an escape is broken or the text is not
// strict Base64 (an escape can only stand for one of its characters, or the text is not Base64 anyway).
std::optional<std::vector<uint8_t>> decodeEscapedBase64(std::string_view inner) {
    constexpr std::size_t kSlice = 64 * 1024;  // a multiple of 4: slices end between Base64 groups
    std::vector<uint8_t> out;
    out.reserve(inner.size() / 4 * 3);
    std::string slice;
    slice.reserve(kSlice);
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    const auto flush = [&](bool last) {
        // Padding ends the text: it may only stand in the last slice.
        if (!last && slice.find('=') != std::string::npos) return false;
        const std::optional<std::vector<uint8_t>> bytes = Base64::decode(slice);
        if (!bytes) return false;
        out.insert(out.end(), bytes->begin(), bytes->end());
        slice.clear();
        return true;
    };
    for (std::size_t i = 0; i < inner.size(); ++i) {
        char c = inner[i];
        if (c == '\\') {
            if (++i >= inner.size()) return std::nullopt;
            c = inner[i];
            if (c == 'u') {
                if (i + 4 >= inner.size()) return std::nullopt;
                int code = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int digit = hex(inner[i + std::size_t(k)]);
                    if (digit < 0) return std::nullopt;
                    code = code * 16 + digit;
                }
                i += 4;
                if (code >= 0x80) return std::nullopt;  // no Base64 character
                c = char(code);
            } else if (c != '/' && c != '\\' && c != '"') {
                return std::nullopt;  // \b \f \n \r \t stand for no Base64 character either
            }
        }
        if (slice.size() == kSlice && !flush(false)) return std::nullopt;
        slice.push_back(c);
    }
    if (!flush(true)) return std::nullopt;
    return out;
}

// The limits in force and what guards them; the program's own until a test puts others in.
std::mutex& limitsMutex() {
    static std::mutex mutex;
    return mutex;
}
ProjectFileLimits& limitsInForce() {
    static ProjectFileLimits limits;
    return limits;
}

}  // namespace

ProjectFileLimits ProjectFileLimits::current() {
    const std::lock_guard lock(limitsMutex());
    return limitsInForce();
}

ScopedProjectFileLimits::ScopedProjectFileLimits(const ProjectFileLimits& limits) {
    const std::lock_guard lock(limitsMutex());
    before_ = limitsInForce();
    limitsInForce() = limits;
}

ScopedProjectFileLimits::~ScopedProjectFileLimits() {
    const std::lock_guard lock(limitsMutex());
    limitsInForce() = before_;
}

std::optional<ProjectFileValueCount> countProjectFileValues(const StencilProjectDocument& document) {
    ProjectFileCounter counter;
    ProjectFileValueCount out;
    try {
        const OrderedJson tree = document.toJson(true);
        std::vector<std::string> keys;
        countProjectFileTree(tree, 0, keys, counter);
        counter.checkDocument(document);
    } catch (const LimitExceeded& limit) {
        out.excess = ProjectFileLimitExcess{limit.what, limit.limit};
    } catch (const EncodingError&) {
        // Not written at all: encode() says so.
        return std::nullopt;
    }
    out.values = counter.values();
    return out;
}

std::optional<ProjectFileLimitExcess> exceededProjectFileLimit(const StencilProjectDocument& document) {
    const std::optional<ProjectFileValueCount> count = countProjectFileValues(document);
    return count ? count->excess : std::nullopt;
}

ProjectFileDecoding decodeProjectFile(std::string_view bytes, const CancellationToken* cancel) {
    ProjectFileDecoding out;
    try {
        const std::vector<CarriedText> carried = findCarriedTexts(bytes);
        out = decodeTree(bytes, carried, cancel);
        if (!out.document) return out;
        // A member given more than once counts with its last value; a carried text read as `null` left
        // the member absent, and its bytes are decoded now, from the file's text.
        for (std::string_view member : carriedBytesMembers) {
            const CarriedText* last = nullptr;
            for (const CarriedText& text : carried) {
                if (text.member == member) last = &text;
            }
            auto& field = member == "embeddedImage" ? out.document->embeddedImage : out.document->patternFoilsData;
            if (!last || last->valueEnd == 0 || field) continue;
            const std::string_view inner = bytes.substr(last->valueStart + 1, last->valueEnd - last->valueStart - 2);
            auto decoded = last->escaped ? decodeEscapedBase64(inner) : Base64::decode(inner);
            if (!decoded) {
                out.document.reset();
                out.failure = ProjectFileDecoding::Failure::damaged;
                out.error = std::string(member) + ": invalid Base64 data";
                return out;
            }
            field = std::move(decoded);
        }
    } catch (const std::bad_alloc&) {
        out = ProjectFileDecoding{};
        out.failure = ProjectFileDecoding::Failure::outOfMemory;
    }
    return out;
}

}  // namespace stencil

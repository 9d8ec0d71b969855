/*
 * Keeps the palette list in step with the preferences store and turns a colour into a name. Two
 * lists drive the storage: palettes_ is what this window shows, storedPalettes_ is the state it
 * last read or wrote, and LibraryStorage merges by means of both. Adding, deleting and saving run
 * through storePalettes, whose result adoptPalettes takes in while holding on to the active
 * palette. Naming is layered: a user override comes first, else the nearest colour of the active
 * palette by CIELAB distance, plus a suffix that updateAutoNameSuffixes must have computed
 * beforehand.
 */
#include "StencilCore/model/PaletteManager.h"

#include "StencilCore/model/CieLab.h"
#include "StencilCore/model/LibraryStorage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace stencil {

namespace {

// The text is also a lookup key for nameOverrides_ and autoNameSuffix_, so its spelling (upper
// case, two digits per channel) has to match what StencilColor::hex() yields. For example, 255, 0,
// 16 gives "#FF0010": seven characters, and the eighth byte of the buffer holds the terminator.
std::string hexText(uint8_t r, uint8_t g, uint8_t b) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", r, g, b);
    return text;
}

// Length in bytes of a horizontal space character at the start of `s` (tab or a Unicode space
// separator, encoded in UTF-8), or 0. Line breaks are not spaces here.
std::size_t leadingSpaceLength(std::string_view s) {
    static const std::string_view spaces[] = {
        "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
        "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (std::string_view sp : spaces) {
        if (s.substr(0, sp.size()) == sp) return sp.size();
    }
    return 0;
}

// Compares whole encoded sequences at the end, so a multi-byte space is reported with its full
// length and a character is never cut in half.
std::size_t trailingSpaceLength(std::string_view s) {
    static const std::string_view spaces[] = {
        "\t", " ", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
        "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000"};
    for (std::string_view sp : spaces) {
        if (s.size() >= sp.size() && s.substr(s.size() - sp.size()) == sp) return sp.size();
    }
    return 0;
}

// Each pass strips one space character, and 0 from the helpers ends the loop. Text made up of
// spaces alone comes out empty, which trimmedOverride relies on.
std::string trimHorizontalSpace(std::string_view s) {
    while (std::size_t n = leadingSpaceLength(s)) s.remove_prefix(n);
    while (std::size_t n = trailingSpaceLength(s)) s.remove_suffix(n);
    return std::string(s);
}

StencilPaletteItem item(const char* name, uint8_t r, uint8_t g, uint8_t b) {
    return StencilPaletteItem(Uuid::random(), name, r, g, b);
}

std::vector<StencilPalette> makeDefaultPalettes() {
    return {
        StencilPalette(Uuid::random(), "Schmincke Aero Color",
                       {item("Basis-Deckweiß", 250, 250, 250), item("Primär-Gelb", 255, 215, 0),
                        item("Karmin", 210, 25, 45), item("Primär-Magenta", 215, 0, 110),
                        item("Primär-Cyan", 0, 140, 215), item("Ultramarin", 20, 40, 160),
                        item("Phthalogrün", 0, 120, 70), item("Siena Gebrannt", 140, 60, 30),
                        item("Tiefschwarz", 15, 15, 15)}),
        StencilPalette(Uuid::random(), "Createx Wicked Colors",
                       {item("Opaque White", 255, 255, 255), item("Wicked Yellow", 255, 230, 0),
                        item("Wicked Red", 220, 30, 30), item("Wicked Blue", 0, 90, 200),
                        item("Wicked Black", 10, 10, 10)}),
        StencilPalette(Uuid::random(), "Standardfarben",
                       {item("Weiß", 255, 255, 255), item("Schwarz", 0, 0, 0), item("Grau", 128, 128, 128),
                        item("Rot", 220, 30, 30), item("Orange", 245, 130, 20), item("Gelb", 250, 220, 20),
                        item("Grün", 40, 160, 60), item("Hellblau", 90, 190, 235), item("Blau", 30, 70, 200),
                        item("Violett", 130, 50, 170), item("Pink", 240, 90, 160), item("Braun", 120, 70, 35),
                        item("Hautton", 235, 190, 160)}),
        StencilPalette(Uuid::random(), "Monochrom / Shading",
                       {item("Highlight Weiß", 255, 255, 255), item("Hellgrau", 190, 190, 190),
                        item("Mittelgrau", 128, 128, 128), item("Dunkelgrau", 65, 65, 65),
                        item("Tiefschwarz", 15, 15, 15)}),
    };
}

// Has to equal the name given in makeDefaultPalettes: loadPalettes finds the palette by this text,
// both in the user's list and among the built-ins.
constexpr const char* standardPaletteName = "Standardfarben";

} // namespace

// May already write to the store. Notifications sent during this load reach nobody, as no observer
// can be registered yet.
PaletteManager::PaletteManager(PreferencesStore& store) : store_(store) {
    loadPalettes();
}

PaletteManager::NameLocalizer& PaletteManager::nameLocalizer() {
    static NameLocalizer localizer = [](const std::string& name) { return name; };
    return localizer;
}

// The ids stay the same for the whole process, so lists filled from here in several managers hold
// palettes with equal ids.
const std::vector<StencilPalette>& PaletteManager::defaultPalettes() {
    static const std::vector<StencilPalette> palettes = makeDefaultPalettes();
    return palettes;
}

// Neither stores the list nor adjusts the active index, which may point past the end afterwards;
// activePalette clamps it on reading and adoptPalettes corrects it.
void PaletteManager::setPalettes(std::vector<StencilPalette> palettes) {
    observers_.notifyWillChange("palettes");
    palettes_ = std::move(palettes);
}

void PaletteManager::setNameOverrides(std::map<std::string, std::string> overrides) {
    observers_.notifyWillChange("nameOverrides");
    nameOverrides_ = std::move(overrides);
}

void PaletteManager::setRecipeLines(std::map<std::string, std::string> lines) {
    observers_.notifyWillChange("recipeLines");
    recipeLines_ = std::move(lines);
}

void PaletteManager::setActivePaletteIndex(int index) {
    observers_.notifyWillChange("activePaletteIndex");
    activePaletteIndex_ = index;
    store_.setInteger(activeIndexKey, index);
}

void PaletteManager::loadPalettes() {
    std::optional<std::vector<StencilPalette>> decoded;
    if (auto data = store_.data(storageKey)) {
        decoded = LibraryStorage::decodeList<StencilPalette>(*data);
        // The built-ins are about to overwrite what the user had; keep it where it can be found.
        if (!decoded) store_.setData(LibraryStorage::backupKey(storageKey), *data);
    }

    const auto hasStandard = [](const std::vector<StencilPalette>& list) {
        return std::any_of(list.begin(), list.end(),
                           [](const StencilPalette& p) { return p.name == standardPaletteName; });
    };
    if (decoded && !decoded->empty()) {
        setPalettes(std::move(*decoded));
        // Equal lists mean that this window has no unsaved changes; later merges measure its edits
        // from here.
        storedPalettes_ = palettes_;
    } else {
        // Another window may have stored its list since: the built-ins only go into an empty one.
        setPalettes({});
        // Both lists are empty before the merge, so this window contributes no additions or
        // removals of its own.
        storedPalettes_.clear();
        storePalettes([](std::vector<StencilPalette>& list) {
            if (list.empty()) list = defaultPalettes();
        });
    }
    // Checked after both branches, because the merge above may have brought in another window's
    // list that lacks the standard palette.
    if (!hasStandard(palettes_)) {
        storePalettes([&hasStandard](std::vector<StencilPalette>& list) {
            // Asked again on the merged list, which may have gained the palette from another
            // window; without this it would be added twice.
            if (hasStandard(list)) return;
            for (const StencilPalette& p : defaultPalettes())
                if (p.name == standardPaletteName) list.push_back(p);
        });
    }

    const int64_t stored = store_.integer(activeIndexKey);
    // Clamped in 64 bits before narrowing to int, so a huge stored number cannot wrap. With four
    // palettes last is 3: a stored 7 becomes 3 and -2 becomes 0. An empty list gives 0.
    const int64_t last = std::max<int64_t>(static_cast<int64_t>(palettes_.size()) - 1, 0);
    setActivePaletteIndex(static_cast<int>(std::max<int64_t>(0, std::min(stored, last))));
}

// The empty change is enough: the merge itself picks up how palettes_ differs from
// storedPalettes_.
void PaletteManager::savePalettes() {
    storePalettes([](std::vector<StencilPalette>&) {});
}

void PaletteManager::reloadPalettes() {
    auto reloaded = LibraryStorage::reloadMerged(store_, storageKey, storedPalettes_, palettes_);
    if (!reloaded) return;
    // The base moves to what was read, while palettes_ gets the merged list; what still differs
    // between them remains unsaved for the next store.
    storedPalettes_ = std::move(reloaded->stored);
    adoptPalettes(std::move(reloaded->list));
}

void PaletteManager::storePalettes(const std::function<void(std::vector<StencilPalette>&)>& change) {
    auto stored = LibraryStorage::storeMerged(store_, storageKey, storedPalettes_, palettes_, change);
    // After a failed write the old base stays, so the changes still count as unsaved next time.
    // The list is copied here because the next line moves it away.
    if (stored.stored) storedPalettes_ = stored.list;
    adoptPalettes(std::move(stored.list));
}

// The active id has to be read before setPalettes replaces the list. With A, B, C and C active at
// 2, a new list B, C gives index 1. If C is gone too, leaving only B, the index falls back to 0.
// An unchanged list or index causes no notification.
void PaletteManager::adoptPalettes(std::vector<StencilPalette> list) {
    const bool hadActive = activePaletteIndex_ >= 0 && activePaletteIndex_ < static_cast<int>(palettes_.size());
    const std::optional<Uuid> activeId = hadActive ? std::optional(palettes_[activePaletteIndex_].id) : std::nullopt;
    if (list != palettes_) setPalettes(std::move(list));
    int index = std::min(activePaletteIndex_, std::max(static_cast<int>(palettes_.size()) - 1, 0));
    for (std::size_t i = 0; activeId && i < palettes_.size(); ++i)
        if (palettes_[i].id == *activeId) index = static_cast<int>(i);
    if (index != activePaletteIndex_) setActivePaletteIndex(index);
}

StencilPalette PaletteManager::activePalette() const {
    if (palettes_.empty()) return StencilPalette(Uuid::random(), "Standard Airbrush", {});
    const int last = static_cast<int>(palettes_.size()) - 1;
    return palettes_[std::max(0, std::min(activePaletteIndex_, last))];
}

void PaletteManager::addPalette(const std::string& name) {
    StencilPalette palette(Uuid::random(), name,
                           {item("Deckweiß", 255, 255, 255), item("Primärgelb", 255, 220, 0),
                            item("Magenta", 220, 20, 60), item("Cyan", 0, 150, 220),
                            item("Tiefschwarz", 20, 20, 20)});
    const Uuid id = palette.id;
    // Copied, not moved: a store may apply the change a second time when its first write fails.
    storePalettes([&palette](std::vector<StencilPalette>& list) { list.push_back(palette); });
    // Searched by id, since the merged list need not have the new palette at the position this
    // window would expect.
    for (std::size_t i = 0; i < palettes_.size(); ++i)
        if (palettes_[i].id == id) setActivePaletteIndex(static_cast<int>(i));
}

void PaletteManager::deleteCurrentPalette() {
    if (palettes_.size() < 2) return;
    const int index = activePaletteIndex_;
    if (index < 0 || index >= static_cast<int>(palettes_.size())) return;
    // By id: another window may have added or removed palettes before it meanwhile.
    const Uuid id = palettes_[index].id;
    // Stands if the id is not found in the merged list; otherwise the position there replaces it.
    int removedAt = index;
    storePalettes([&id, &removedAt](std::vector<StencilPalette>& list) {
        if (list.size() < 2) return;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id != id) continue;
            removedAt = static_cast<int>(i);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    });
    // Sized after the store, as the merge may have changed the count. Removing position 2 selects
    // 1; removing position 0 selects 0.
    const int last = std::max(static_cast<int>(palettes_.size()) - 1, 0);
    setActivePaletteIndex(std::min(std::max(removedAt - 1, 0), last));
}

// Channels arrive as blue, green, red, while hexText and CieLab take red first; swapped arguments
// would still compile. The palette is held in a local copy because bestName points into it.
std::string PaletteManager::nearestPaletteColorName(uint8_t b, uint8_t g, uint8_t r) const {
    const StencilPalette palette = activePalette();
    if (palette.colors.empty()) return hexText(r, g, b);

    const Lab target = CieLab::fromSRGB(r, g, b);
    double best = std::numeric_limits<double>::infinity();
    const std::string* bestName = &palette.colors.front().name;
    for (const StencilPaletteItem& c : palette.colors) {
        const Lab lab = CieLab::fromSRGB(c.r, c.g, c.b);
        const double dL = target.L - lab.L, da = target.a - lab.a, db = target.b - lab.b;
        const double d2 = dL * dL + da * da + db * db;
        if (d2 < best) {  // strictly: the first of equally near colours wins
            best = d2;
            bestName = &c.name;
        }
    }
    const std::string name = nameLocalizer()(*bestName);
    // Squared distances suffice for the search, so the root is taken once here. Differences of 12,
    // 16 and 15 sum to 625, distance 25, and get the mark; exactly 20 does not. The mark is added
    // after translation, so the localizer sees the bare palette name.
    return std::sqrt(best) > 20 ? "\u2248 " + name : name;
}

std::string PaletteManager::nearestPaletteName(uint8_t b, uint8_t g, uint8_t r) const {
    std::string name = nearestPaletteColorName(b, g, r);
    if (auto it = autoNameSuffix_.find(hexText(r, g, b)); it != autoNameSuffix_.end()) {
        name += " " + it->second;
    }
    return name;
}

std::optional<std::string> PaletteManager::trimmedOverride(const std::string& hex) const {
    auto it = nameOverrides_.find(hex);
    if (it == nameOverrides_.end()) return std::nullopt;
    std::string trimmed = trimHorizontalSpace(it->second);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// A user's own name is returned without translation, distance mark or suffix.
std::string PaletteManager::getColorDescription(uint8_t b, uint8_t g, uint8_t r) const {
    if (auto own = trimmedOverride(hexText(r, g, b))) return *own;
    return nearestPaletteName(b, g, r);
}

// Groups by nearestPaletteColorName, not nearestPaletteName, so suffixes from an earlier run
// cannot split a group. Names with and without the distance mark form separate groups. The result
// is a snapshot: it has to be run again after the active palette or the overrides change.
void PaletteManager::updateAutoNameSuffixes(const std::vector<StencilColor>& colors,
                                            const std::array<std::string, 3>& suffixLabels) {
    // Groups of colours by nearest name, in order of first appearance, each colour once.
    std::vector<std::vector<StencilColor>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (const StencilColor& color : colors) {
        if (trimmedOverride(color.hex())) continue;
        const std::string name = nearestPaletteColorName(color.b, color.g, color.r);
        // groups.size() is the index the new group will get; for a known name emplace keeps the
        // old index. Indices stay valid when groups grows, where references would not.
        auto [it, inserted] = groupOf.emplace(name, groups.size());
        if (inserted) groups.emplace_back();
        auto& group = groups[it->second];
        // A repeated colour must not count twice, or it would turn a single colour into a pair and
        // earn a suffix.
        if (std::find(group.begin(), group.end(), color) == group.end()) group.push_back(color);
    }

    std::map<std::string, std::string> suffixes;
    for (auto& group : groups) {
        if (group.size() < 2) continue;
        auto luma = [](const StencilColor& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
        // Lightest first: pure red has luma 76.2 and pure blue 29.1, so red leads. Equal lumas
        // keep their order of appearance, which makes the labels repeatable.
        std::stable_sort(group.begin(), group.end(),
                         [&luma](const StencilColor& x, const StencilColor& y) { return luma(x) > luma(y); });
        for (std::size_t k = 0; k < group.size(); ++k) {
            std::string suffix;
            if (group.size() == 2) {
                suffix = k == 0 ? suffixLabels[0] : suffixLabels[2];
            } else if (group.size() == 3) {
                suffix = suffixLabels[k];
            } else {
                suffix = std::to_string(k + 1);
            }
            suffixes[group[k].hex()] = suffix;
        }
    }
    // Replaces the whole map, so colours that no longer share a name lose their old suffix.
    autoNameSuffix_ = std::move(suffixes);
}

} // namespace stencil

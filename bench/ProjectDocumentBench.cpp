/*
 * Measures how long a project document takes to encode and decode, how long its change fingerprint
 * takes, and how long a palette manager needs to update its name suffixes. The document benchmarks
 * build the same generated project before their timed loop, so only the work on the finished
 * document counts. One of them adds a growing number of layer names and fits a growth curve to the
 * times. The suffix benchmark stands apart and works on colours and an in-memory store.
 */
#include <benchmark/benchmark.h>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "StencilCore/model/StencilProjectDocument.h"

using namespace stencil;

namespace {

// A project of 12 layers with 40 manual bridges each and 500 mask strokes: a heavy but real file.
StencilProjectDocument largeDocument() {
    StencilProjectDocument d("Bench", std::vector<uint8_t>(60, '/'), 12, 5, true, false, false, 3, 300, {});
    d.layerStates.emplace();
    for (int layer = 0; layer < 12; ++layer) {
        std::vector<BridgeEnds> bridges;
        for (int i = 0; i < 40; ++i) bridges.push_back({{i * 3.5, layer * 7.25}, {i * 3.5 + 9, layer * 7.25 + 4}});
        // Each bridge is stored twice, here as a pair of ends and below flattened in the layer
        // state, so both forms add to the document's size.
        for (const auto& [s, e] : bridges) d.manualBridgesPerLayer[layer].emplace_back(s, e);
        d.layerStates->emplace_back(layer, false, "#A0B0C0", std::nullopt, ProjectLayerState::flatten(bridges));
    }
    d.maskStrokes.emplace();
    for (int i = 0; i < 500; ++i) d.maskStrokes->emplace_back(i * 1.5, i * 0.75, 12, i % 3 != 0);
    d.settings.emplace();
    // An odd value above 2^53, which a double cannot hold exactly.
    d.settings->spraySeed = 1234567890123456789ull;
    return d;
}

void BM_DocumentEncodeDecode(benchmark::State& state) {
    const StencilProjectDocument d = largeDocument();
    for (auto _ : state) {
        auto bytes = d.encode();
        // The view borrows the encoded bytes, so `bytes` must stay alive until decoding returns.
        auto back = StencilProjectDocument::decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_DocumentEncodeDecode);

void BM_ChangeFingerprint(benchmark::State& state) {
    const StencilProjectDocument d = largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(changeFingerprint(d, "/home/user/Bilder/motiv.png"));
}
BENCHMARK(BM_ChangeFingerprint);

// A project that names 100,000 layers (a forged or generated file, about 3 MB of names): the fingerprint
// of every dirty check, autosave and save encodes them twice.
void BM_ChangeFingerprintManyLayerNames(benchmark::State& state) {
    StencilProjectDocument d = largeDocument();
    d.layerNames.emplace();
    // Counting from 1000000 keeps the keys distinct and equally long: 100,000 names run from
    // #1000000 to #1099999.
    for (int64_t i = 0; i < state.range(0); ++i) (*d.layerNames)["#" + std::to_string(1000000 + i)] = "Farbe " + std::to_string(i);
    for (auto _ : state) benchmark::DoNotOptimize(changeFingerprint(d, "/home/user/Bilder/motiv.png"));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChangeFingerprintManyLayerNames)->Arg(10'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_AutoNameSuffixes(benchmark::State& state) {
    InMemoryPreferencesStore store;
    PaletteManager manager(store);
    manager.setActivePaletteIndex(2);
    std::vector<StencilColor> colors;
    for (int i = 0; i < 16; ++i) colors.emplace_back(uint8_t(i * 15), uint8_t(255 - i * 13), uint8_t(i * 7));
    for (auto _ : state) {
        // The manager outlives the iterations, so each call after the first starts from the state
        // the previous one left.
        manager.updateAutoNameSuffixes(colors, {"hell", "mittel", "dunkel"});
        benchmark::DoNotOptimize(manager.autoNameSuffix());
    }
}
BENCHMARK(BM_AutoNameSuffixes);

} // namespace

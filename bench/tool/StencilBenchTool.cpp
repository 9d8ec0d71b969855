// Command-line helper for bench/compare-peers: writes the generated test pictures as PNG, runs our whole
// separation on a PNG file (as the application does: load, prepare the work image, separate), writes the
// layer masks as PBM for potrace (StencilTraceTool traces them). Each command does its work
// once per process, so outside timers (hyperfine, /usr/bin/time) measure it like any other program.
//
//   StencilBenchTool picture photo|logo|noisy WIDTH HEIGHT OUT.png [SEED]
//   StencilBenchTool separate IN.png K smooth|polygon [--threads N] [--masks DIR] [--repeat N]
//                    [--split 0|1] [--digest 0|1]
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "../BenchPictures.h"
#include "Pbm.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

// Returns the exit code so that callers can end with it: 2 means wrong arguments, 1 means the work
// itself failed. The text goes to stderr and leaves stdout to the results.
int usage() {
    std::cerr << "usage:\n"
                 "  StencilBenchTool picture photo|logo|noisy WIDTH HEIGHT OUT.png [SEED]\n"
                 "  StencilBenchTool separate IN.png K smooth|polygon [--threads N] [--masks DIR] [--repeat N] "
                 "[--split 0|1] [--digest 0|1]\n";
    return 2;
}

// Writes out only when the name matches exactly. After false it is untouched, so a caller that
// passed an uninitialised variable must not read it.
bool parseTracer(const std::string& name, TracingEngine& out) {
    if (name == "smooth") out = TracingEngine::smoothFit;
    else if (name == "polygon") out = TracingEngine::visionPoly;
    else return false;
    return true;
}

// FNV-1a over every layer's colour, masks, paths and bridges: equal digests mean equal results.
uint64_t digest(const StencilComputation::SeparationResult& result) {
    uint64_t h = 1469598103934665603ull;
    // Every call continues the same h, and each step depends on the one before, so the order of
    // the fields is part of the digest: swapping two calls below changes the value for unchanged
    // results.
    auto bytes = [&h](const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
    };
    auto mask = [&](const Mask& m) {
        const MaskBytes& b = maskBytes(m);
        // The length goes in ahead of the content, so the same bytes divided differently, say 2 +
        // 3 instead of 3 + 2, feed different input to the hash.
        const uint64_t n = b.size();
        bytes(&n, sizeof n);
        bytes(b.data(), b.size());
    };
    auto paths = [&](const PathList& list) {
        const uint64_t n = list.size();
        bytes(&n, sizeof n);
        for (const Path& p : list)
            for (const PathElement& e : p.elements()) {
                // Elements are hashed field by field and only up to pointCount(), which keeps
                // padding and unused points out of the digest.
                const int type = int(e.type);
                bytes(&type, sizeof type);
                for (int k = 0; k < e.pointCount(); ++k) {
                    // The raw bits of the coordinates are hashed, without tolerance: a difference
                    // in the last digit changes the digest, and so does 0.0 against -0.0.
                    bytes(&e.points[k].x, sizeof(double));
                    bytes(&e.points[k].y, sizeof(double));
                }
            }
    };
    for (const StencilLayer& l : result.layers) {
        bytes(&l.color, sizeof l.color);
        mask(l.rawMaskA);
        mask(l.rawMaskB);
        mask(l.maskA);
        mask(l.maskB);
        paths(l.pathsA);
        paths(l.pathsB);
        for (const Point& q : l.computedBridges) {
            bytes(&q.x, sizeof q.x);
            bytes(&q.y, sizeof q.y);
        }
        bytes(&l.shadowBridges, sizeof l.shadowBridges);
        bytes(&l.weakIslands, sizeof l.weakIslands);
    }
    return h;
}

int commandPicture(int argc, char** argv) {
    // The program name and the command count too, so OUT.png is argv[5] and the optional seed
    // argv[6].
    if (argc < 6) return usage();
    const std::string kind = argv[2];
    bench::PictureKind k;
    if (kind == "photo") k = bench::PictureKind::PhotoLike;
    else if (kind == "logo") k = bench::PictureKind::FlatLogo;
    else if (kind == "noisy") k = bench::PictureKind::Noisy;
    else return usage();
    // Text that is not a number becomes 0 and is turned away by the range check below.
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
    if (w <= 0 || h <= 0 || w > 20000 || h > 20000) return usage();
    const uint32_t seed = argc > 6 ? uint32_t(std::strtoul(argv[6], nullptr, 10)) : 42u;
    const ImageRef pic = bench::makePicture(k, w, h, seed);
    // The null test must stay first, since the picture is dereferenced for writing.
    if (!pic || !ImageFile::writePNG(*pic, argv[5])) {
        std::cerr << "cannot write " << argv[5] << "\n";
        return 1;
    }
    return 0;
}

int commandSeparate(int argc, char** argv) {
    if (argc < 5) return usage();
    const std::string input = argv[2];
    const int k = std::atoi(argv[3]);
    TracingEngine tracer;
    // The tracer is read further down only because a failed parse returns here.
    if (k <= 0 || !parseTracer(argv[4], tracer)) return usage();
    std::string maskDir;
    int repeat = 1;
    bool split = false;
    bool withDigest = false;
    // Options come in name and value pairs, in any order; if one is repeated, the last value
    // counts. An unknown name ends the command before the picture is loaded.
    for (int i = 5; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        // Takes effect during parsing, so it is already set for loading, preparing and separating.
        if (opt == "--threads") ParallelWork::setThreadCount(std::atoi(argv[i + 1]));
        else if (opt == "--masks") maskDir = argv[i + 1];
        else if (opt == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
        else if (opt == "--split") split = std::atoi(argv[i + 1]) != 0;
        else if (opt == "--digest") withDigest = std::atoi(argv[i + 1]) != 0;
        else return usage();
    }
    const auto loadStart = std::chrono::steady_clock::now();
    const ImageRef picture = ImageFile::load(input);
    if (!picture) {
        std::cerr << "cannot read " << input << "\n";
        return 1;
    }
    StencilEngine engine;
    // Taken after the engine is constructed, so load_ms includes that construction as well as
    // reading the file.
    const auto prepareStart = std::chrono::steady_clock::now();
    const auto work = StencilEngine::prepareWorkImage(picture, StencilEngine::maxWorkDimension);
    if (!work) return 1;
    const auto prepareEnd = std::chrono::steady_clock::now();
    auto settings = bench::separationSettings(k, tracer);
    settings.splitMode = split;
    StencilComputation::SeparationResult result;
    // Started after the settings are made, so run_ms covers the separations alone.
    const auto start = std::chrono::steady_clock::now();
    // All runs share one engine and overwrite result, so the counts, digest and masks below come
    // from the last run.
    for (int r = 0; r < repeat; ++r)
        result = StencilComputation::runSeparation(
            engine, work->cgImage, work->workWidth, work->workHeight, settings, [&](const SeparationReport& rep) {
                // Only the first run reports, so repeats do not print the lines again. The
                // printing falls inside the timed span. A missing flatColors is shown as -1.
                if (withDigest && r == 0)
                    std::cout << "report " << rep.requested << " " << rep.produced << " " << rep.mergedSimilar << " "
                              << rep.extraSubstrate << " " << rep.lostDarkCount << " " << rep.lostDarkAreaMM2 << " "
                              << rep.substrateSharePercent << " " << (rep.flatColors ? *rep.flatColors : -1) << "\n";
            });
    // This is the mean, not the median: three runs taking 900 ms together give 300.
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / repeat;
    size_t paths = 0;
    for (const auto& layer : result.layers) paths += layer.pathsA.size();
    // Hexadecimal applies to the digest alone, and std::dec restores the stream afterwards.
    // Without --digest the field stays in place as 0. Hashing happens after the clock was read, so
    // it does not add to run_ms.
    std::cout << "layers " << result.layers.size() << " paths " << paths << " digest " << std::hex
              << (withDigest ? digest(result) : 0) << std::dec << " load_ms "
              << std::chrono::duration<double, std::milli>(prepareStart - loadStart).count() << " prepare_ms "
              << std::chrono::duration<double, std::milli>(prepareEnd - prepareStart).count() << " run_ms " << ms << "\n";
    // The masks are written after the timings are printed, so a failed write still leaves the
    // result line on stdout and shows only in exit code 1.
    if (!maskDir.empty()) {
        for (size_t i = 0; i < result.layers.size(); ++i) {
            const std::string path = maskDir + "/mask-" + std::to_string(i) + ".pbm";
            if (!bench::writePBM(path, maskBytes(result.layers[i].maskA), result.workWidth, result.workHeight)) return 1;
        }
    }
    // A separation without layers counts as failure, even though its line was printed.
    return result.layers.empty() ? 1 : 0;
}

}  // namespace

// Hands the full argument list on, so both commands count their positions from the program name.
// An unknown command ends like a missing one, with the usage text and code 2.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "picture") return commandPicture(argc, argv);
    if (command == "separate") return commandSeparate(argc, argv);
    return usage();
}

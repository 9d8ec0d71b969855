// Command-line helper for bench/compare-peers: separates a PNG file and exports its films as the
// application does, then either checks the cut geometry or writes film PNGs.
//
//   StencilFilmTool check IN.png K smooth|polygon [--svg DIR]
//       Rasterises every film's cut contours back onto the work-image grid and prints, per film, the
//       intersection over union with the film's mask and the number of zero-area and self-crossing
//       contours; then the smallest and median IoU and the totals. --svg also writes the SVG cut files.
//   StencilFilmTool png IN.png K smooth|polygon DIR [--film I] [--dpi D] [--repeat N]
//       Writes film I (or, without --film, the whole series) as PNG at D dpi (300) into DIR and prints
//       the milliseconds of drawing and writing alone (median of N runs), without the separation.
//
// Films: a 200 mm motif on a sheet with the default 20 mm margin (a 2835 × 2835 px film at 300 dpi).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "../BenchPictures.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/export/FilmPngWriter.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"

using namespace stencil;

namespace {

constexpr double kMotifMM = 200;

int usage() {
    std::cerr << "usage:\n"
                 "  StencilFilmTool check IN.png K smooth|polygon [--svg DIR]\n"
                 "  StencilFilmTool png IN.png K smooth|polygon DIR [--film I] [--dpi D] [--repeat N]\n";
    return 2;
}

struct Separated {
    StencilComputation::SeparationResult result;
    std::vector<StencilExporter::ExportFilm> films;
    StencilExporter::SheetSettings settings;
};

bool separate(const std::string& input, int k, TracingEngine tracer, Separated& out) {
    const ImageRef picture = ImageFile::load(input);
    if (!picture) {
        std::cerr << "cannot read " << input << "\n";
        return false;
    }
    StencilEngine engine;
    const auto work = StencilEngine::prepareWorkImage(picture, StencilEngine::maxWorkDimension);
    if (!work) return false;
    auto settings = bench::separationSettings(k, tracer);
    settings.motifWidthMM = kMotifMM;
    out.result = StencilComputation::runSeparation(engine, work->cgImage, work->workWidth, work->workHeight, settings,
                                                   [](const SeparationReport&) {});
    InMemoryPreferencesStore store;
    PaletteManager palette{store};
    StencilExporter::FilmListOptions options;
    options.tracingEngine = tracer;
    out.films = StencilExporter::filmList("Bench", out.result.layers, options, palette);
    out.settings.imageWidthPx = out.result.workWidth;
    out.settings.imageHeightPx = out.result.workHeight;
    out.settings.motifWidthMM = kMotifMM;
    out.settings.motifHeightMM = kMotifMM * out.result.workHeight / std::max(1, out.result.workWidth);
    return !out.films.empty();
}

// The sheet's cut contours back on the work-image grid (pixel (x, y) covers x … x + 1 in cut
// coordinates), filled without antialiasing: 255 where a pixel centre is inside an opening.
MaskBytes rasterisedCut(const CutSheet& sheet, const StencilExporter::SheetSettings& s) {
    const int w = int(s.imageWidthPx), h = int(s.imageHeightPx);
    auto bitmap = Bitmap::create(w, h, PixelLayout::Gray);
    bitmap->setShouldAntialias(false);
    bitmap->translate(0, h);
    bitmap->scale(1, -1);
    bitmap->scale(s.imageWidthPx / s.motifWidthMM, s.imageHeightPx / s.motifHeightMM);
    bitmap->translate(-s.marginMM, -s.marginMM);
    bitmap->setFillGray(1);
    PathBuilder all;
    for (const CutContour& c : sheet.cut) {
        all.moveTo(c.start);
        for (const CutSegment& seg : c.segments) {
            if (seg.cubic)
                all.curveTo(seg.c1, seg.c2, seg.end);
            else
                all.lineTo(seg.end);
        }
        all.closeSubpath();
    }
    bitmap->fillPath(all.build());
    MaskBytes out(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[size_t(y) * size_t(w) + size_t(x)] = bitmap->data()[y * bitmap->bytesPerRow() + x];
    return out;
}

int commandCheck(int argc, char** argv) {
    if (argc < 5) return usage();
    const int k = std::atoi(argv[3]);
    const std::string tracerName = argv[4];
    const TracingEngine tracer = tracerName == "polygon" ? TracingEngine::visionPoly : TracingEngine::smoothFit;
    std::string svgDir;
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--svg") svgDir = argv[i + 1];
        else return usage();
    }
    Separated sep;
    if (k <= 0 || !separate(argv[2], k, tracer, sep)) return 1;
    if (!svgDir.empty()) StencilExporter::writeCutFiles(sep.films, "Bench", sep.settings, "SVG", 0, svgDir);
    std::vector<double> ious;
    int zeroArea = 0, crossing = 0, contours = 0;
    for (const StencilExporter::ExportFilm& film : sep.films) {
        const CutSheet sheet = StencilExporter::sheetFor(film, "Bench", sep.settings);
        const MaskBytes& mask = maskBytes(sep.result.layers[size_t(film.number - 1)].maskA);
        const MaskBytes cut = rasterisedCut(sheet, sep.settings);
        size_t both = 0, either = 0;
        for (size_t i = 0; i < mask.size(); ++i) {
            both += mask[i] >= 128 && cut[i] >= 128;
            either += mask[i] >= 128 || cut[i] >= 128;
        }
        const double iou = either == 0 ? 1.0 : double(both) / double(either);
        int filmZero = 0, filmCrossing = 0;
        for (const CutContour& c : sheet.cut) {
            filmZero += std::abs(c.signedArea()) < 1e-6 ? 1 : 0;
            filmCrossing += CutGeometry::selfCrossing(c) ? 1 : 0;
        }
        ious.push_back(iou);
        zeroArea += filmZero;
        crossing += filmCrossing;
        contours += int(sheet.cut.size());
        std::cout << "film " << film.fileStem << " iou " << iou << " contours " << sheet.cut.size() << " zero_area "
                  << filmZero << " self_crossing " << filmCrossing << "\n";
    }
    std::sort(ious.begin(), ious.end());
    std::cout << "summary " << tracerName << " films " << ious.size() << " min_iou " << ious.front() << " median_iou "
              << ious[ious.size() / 2] << " contours " << contours << " zero_area " << zeroArea << " self_crossing "
              << crossing << "\n";
    return 0;
}

int commandPng(int argc, char** argv) {
    if (argc < 6) return usage();
    const int k = std::atoi(argv[3]);
    const TracingEngine tracer = std::string(argv[4]) == "polygon" ? TracingEngine::visionPoly : TracingEngine::smoothFit;
    const std::filesystem::path dir = argv[5];
    int film = -1, repeat = 1;
    double dpi = 300;
    for (int i = 6; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--film") film = std::atoi(argv[i + 1]);
        else if (opt == "--dpi") dpi = std::atof(argv[i + 1]);
        else if (opt == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
        else return usage();
    }
    Separated sep;
    if (k <= 0 || !separate(argv[2], k, tracer, sep)) return 1;
    if (film >= int(sep.films.size())) return usage();
    std::vector<double> times, drawing, encoding;
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (int r = 0; r < repeat; ++r) {
        const auto start = Clock::now();
        if (film >= 0) {
            // The steps of FilmPngWriter::write, timed one by one.
            const auto& f = sep.films[size_t(film)];
            const CutSheet sheet = StencilExporter::sheetFor(f, "Bench", sep.settings);
            const ImageRef image = FilmPngWriter::render(sheet, dpi);
            const auto drawn = Clock::now();
            if (!image) return 1;
            const auto bytes = FilmPngWriter::encodeWithResolution(*image, FilmPngWriter::effectiveDPI(sheet, dpi));
            encoding.push_back(ms(drawn, Clock::now()));
            drawing.push_back(ms(start, drawn));
            if (bytes.empty() || !ImageFile::writeFileAtomically((dir / (f.fileStem + ".png")).string(), bytes)) return 1;
        } else if (StencilExporter::exportPNGSeries(sep.films, "Bench", sep.settings, dir, dpi) != int(sep.films.size())) {
            return 1;
        }
        times.push_back(ms(start, Clock::now()));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    std::cout << "films " << sep.films.size() << " draw_ms " << median(drawing) << " encode_ms " << median(encoding)
              << " png_ms " << median(times) << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "check") return commandCheck(argc, argv);
    if (command == "png") return commandPng(argc, argv);
    return usage();
}

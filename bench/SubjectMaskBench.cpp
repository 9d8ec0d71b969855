// Background removal on a 1600 × 1000 photo-like work image with a subject, stage by stage: reducing the
// picture for the segmentation, grabCut on it, enlarging its map to the work size (along the picture's
// edges, and the plain nearest-pixel sampling for comparison), the illustration clean-up, filling the
// background, and the separation that follows on the filled picture; then the whole run with removal on
// against the run with removal off (goal: the whole at most twice the separation alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"
#include "SubjectComposites.h"
#include "SubjectPicture.h"

using namespace stencil;

namespace {

constexpr int workWidth = 1600, workHeight = 1000;

const ImageRef& workPicture() {
    static const ImageRef picture = bench::makeSubjectPicture(workWidth, workHeight);
    return picture;
}

const GrabCutSegmenter& segmenter() {
    static const GrabCutSegmenter instance;
    return instance;
}

const GrabCutSegmenter::ReducedPicture& reduced() {
    static const GrabCutSegmenter::ReducedPicture r = *segmenter().reduce(workPicture());
    return r;
}

const ForegroundMap& foregroundMap() {
    static const ForegroundMap map = *segmenter().segment(reduced());
    return map;
}

const MaskBytes& subjectMask() {
    static const MaskBytes mask = ForegroundMasker::maskFromMap(foregroundMap(), workPicture());
    return mask;
}

// A copy of the work picture under a new identity, so the subject-mask cache does not answer.
ImageRef freshCopy() {
    const Image& p = *workPicture();
    return Image::make(p.width(), p.height(), p.layout(), p.data(), p.bytesPerRow());
}

StencilComputation::SeparationSettings settings(bool removeBackground) {
    StencilComputation::SeparationSettings s = bench::separationSettings(6, TracingEngine::smoothFit);
    s.removeBackground = removeBackground;
    return s;
}

void BM_SubjectMaskReduce(benchmark::State& state) {
    workPicture();
    for (auto _ : state) {
        auto r = segmenter().reduce(workPicture());
        benchmark::DoNotOptimize(r.has_value());
    }
    state.counters["reducedWidth"] = reduced().width;
}
BENCHMARK(BM_SubjectMaskReduce)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cues and grabCut on the reduced picture, at the default reduction and at 384 px.
void BM_SubjectMaskSegment(benchmark::State& state) {
    GrabCutOptions options;
    options.maxSide = int(state.range(0));
    const GrabCutSegmenter custom(options);
    const auto input = custom.reduce(workPicture());
    for (auto _ : state) {
        auto map = custom.segment(*input);
        benchmark::DoNotOptimize(map.has_value());
    }
    state.counters["rounds"] = GrabCutSegmenter::lastRoundCount();
}
BENCHMARK(BM_SubjectMaskSegment)
    ->ArgName("maxSide")
    ->Arg(GrabCutOptions().maxSide)
    ->Arg(384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SubjectMaskEnlargeAlongEdges(benchmark::State& state) {
    foregroundMap();
    for (auto _ : state) {
        auto mask = ForegroundMasker::maskFromMap(foregroundMap(), workPicture());
        benchmark::DoNotOptimize(mask.size());
    }
}
BENCHMARK(BM_SubjectMaskEnlargeAlongEdges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectMaskEnlargeNearest(benchmark::State& state) {
    foregroundMap();
    for (auto _ : state) {
        auto mask = ForegroundMasker::maskFromForegroundMap(foregroundMap(), workWidth, workHeight);
        benchmark::DoNotOptimize(mask.size());
    }
}
BENCHMARK(BM_SubjectMaskEnlargeNearest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectMaskCleanUp(benchmark::State& state) {
    subjectMask();
    for (auto _ : state) {
        auto mask = ForegroundMasker::refineIllustrationMask(subjectMask(), *workPicture());
        benchmark::DoNotOptimize(mask.size());
    }
}
BENCHMARK(BM_SubjectMaskCleanUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check whether the mask sets a subject apart (the unsure banner), on the work picture's mask.
void BM_SubjectMaskCertainty(benchmark::State& state) {
    subjectMask();
    for (auto _ : state) {
        const bool unsure = ForegroundMasker::setsNoSubjectApart(subjectMask(), *workPicture());
        benchmark::DoNotOptimize(unsure);
    }
}
BENCHMARK(BM_SubjectMaskCertainty)->Unit(benchmark::kMillisecond)->UseRealTime();

// The check on a 640 × 400 picture as a mask run meets it: the memory the stages before it freed has
// gone back to the system (malloc_trim between rounds), so every page it takes is fresh. Below 800 px it
// looks at every pixel, and a copy of them would cost more in first touches than the check itself.
void BM_SubjectMaskCertaintyFreshMemory(benchmark::State& state) {
    constexpr int width = 640, height = 400;
    const ImageRef picture = bench::makeSubjectPicture(width, height);
    const MaskBytes mask = ForegroundMasker::maskFromForegroundMap(foregroundMap(), width, height);
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        state.ResumeTiming();
        const bool unsure = ForegroundMasker::setsNoSubjectApart(mask, *picture);
        benchmark::DoNotOptimize(unsure);
    }
}
BENCHMARK(BM_SubjectMaskCertaintyFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectMaskFillBackground(benchmark::State& state) {
    subjectMask();
    for (auto _ : state) {
        auto filled = ForegroundMasker::fillBackground(workPicture(), subjectMask(), 255, 255, 255);
        benchmark::DoNotOptimize(filled.get());
    }
}
BENCHMARK(BM_SubjectMaskFillBackground)->Unit(benchmark::kMillisecond)->UseRealTime();

// The separation that follows, on the picture with its background filled.
void BM_SubjectMaskSeparationAfter(benchmark::State& state) {
    const ImageRef filled = ForegroundMasker::fillBackground(workPicture(), subjectMask(), 255, 255, 255);
    StencilEngine engine;
    for (auto _ : state) {
        auto r = StencilComputation::runSeparation(engine, filled, workWidth, workHeight, settings(false));
        benchmark::DoNotOptimize(r.layers.size());
    }
}
BENCHMARK(BM_SubjectMaskSeparationAfter)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole mask as the separation run asks for it (a new picture each time, nothing cached).
void BM_SubjectMaskWhole(benchmark::State& state) {
    workPicture();
    for (auto _ : state) {
        state.PauseTiming();
        const ImageRef picture = freshCopy();
        state.ResumeTiming();
        auto mask = ForegroundMasker::mask(picture);
        benchmark::DoNotOptimize(mask.has_value());
    }
}
BENCHMARK(BM_SubjectMaskWhole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The separation run of the same work picture with background removal off (arg 0) and on (arg 1, the
// subject mask computed afresh every time).
void BM_SubjectMaskRunSeparation(benchmark::State& state) {
    const bool remove = state.range(0) != 0;
    StencilEngine engine;
    for (auto _ : state) {
        state.PauseTiming();
        const ImageRef picture = freshCopy();
        state.ResumeTiming();
        auto r = StencilComputation::runSeparation(engine, picture, workWidth, workHeight, settings(remove));
        benchmark::DoNotOptimize(r.layers.size());
    }
}
BENCHMARK(BM_SubjectMaskRunSeparation)->ArgName("removeBackground")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Real photographs (Debian's mate-backgrounds, installed by scripts/setup) at the 1600 px work size:
// the whole subject mask, cold (a new picture identity each time), against the separation run of the
// same photo with removal off and on. Skipped with a message when the photographs are missing.
namespace photos {

const char* const files[] = {"Garden.jpg", "YellowFlower.jpg", "LadyBird.jpg", "TwoWings.jpg", "Aqua.jpg"};

ImageRef workPhoto(int index) {
    static std::vector<ImageRef> cache(std::size(files));
    ImageRef& slot = cache[size_t(index)];
    if (!slot) {
        const std::string path = std::string("/usr/share/backgrounds/mate/nature/") + files[index];
        if (const ImageRef picture = ImageFile::load(path, 1600))
            if (const auto work = StencilEngine::prepareWorkImage(picture, 1600)) slot = work->cgImage;
    }
    return slot;
}

ImageRef freshPhoto(int index) {
    const Image& p = *workPhoto(index);
    return Image::make(p.width(), p.height(), p.layout(), p.data(), p.bytesPerRow());
}

void BM_SubjectMaskPhoto(benchmark::State& state) {
    const int index = int(state.range(0));
    if (!workPhoto(index)) {
        state.SkipWithError("photograph missing: install mate-backgrounds (scripts/setup)");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const ImageRef picture = freshPhoto(index);
        state.ResumeTiming();
        auto mask = ForegroundMasker::mask(picture);
        benchmark::DoNotOptimize(mask.has_value());
    }
    state.SetLabel(files[index]);
}
BENCHMARK(BM_SubjectMaskPhoto)->ArgName("photo")->DenseRange(0, int(std::size(files)) - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubjectMaskPhotoRunSeparation(benchmark::State& state) {
    const int index = int(state.range(0));
    const bool remove = state.range(1) != 0;
    if (!workPhoto(index)) {
        state.SkipWithError("photograph missing: install mate-backgrounds (scripts/setup)");
        return;
    }
    StencilEngine engine;
    const int w = workPhoto(index)->width(), h = workPhoto(index)->height();
    for (auto _ : state) {
        state.PauseTiming();
        const ImageRef picture = freshPhoto(index);
        state.ResumeTiming();
        auto r = StencilComputation::runSeparation(engine, picture, w, h, settings(remove));
        benchmark::DoNotOptimize(r.layers.size());
    }
    state.SetLabel(files[index]);
}
BENCHMARK(BM_SubjectMaskPhotoRunSeparation)
    ->ArgNames({"photo", "removeBackground"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(files)) - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same photographs as small work images (320 and 640 px, as a small picture opens): the whole mask
// cold against the separation without removal, paired in one case so both see the same load: each
// round times one of each, and the counter `maskVsSeparation` is the median of the rounds' ratios.
void BM_SubjectMaskPhotoSmall(benchmark::State& state) {
    const int index = int(state.range(0)), side = int(state.range(1));
    const std::string path = std::string("/usr/share/backgrounds/mate/nature/") + files[index];
    ImageRef work;
    if (const ImageRef picture = ImageFile::load(path, side))
        if (const auto prepared = StencilEngine::prepareWorkImage(picture, side)) work = prepared->cgImage;
    if (!work) {
        state.SkipWithError("photograph missing: install mate-backgrounds (scripts/setup)");
        return;
    }
    StencilEngine engine;
    std::vector<double> ratios, maskMs, separationMs;
    for (auto _ : state) {
        const ImageRef picture = Image::make(work->width(), work->height(), work->layout(), work->data(), work->bytesPerRow());
        const auto t0 = std::chrono::steady_clock::now();
        auto mask = ForegroundMasker::mask(picture);
        const auto t1 = std::chrono::steady_clock::now();
        auto r = StencilComputation::runSeparation(engine, picture, work->width(), work->height(), settings(false));
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(mask.has_value());
        benchmark::DoNotOptimize(r.layers.size());
        maskMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        separationMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratios.push_back(maskMs.back() / separationMs.back());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["maskMs"] = median(maskMs);
    state.counters["separationMs"] = median(separationMs);
    state.counters["maskVsSeparation"] = median(ratios);
    state.SetLabel(std::string(files[index]) + " " + std::to_string(work->width()) + "x" + std::to_string(work->height()));
}
BENCHMARK(BM_SubjectMaskPhotoSmall)
    ->ArgNames({"photo", "side"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(files)) - 1, 1), {320, 640, 1600}})
    ->Iterations(7)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace photos

// The subject finder on the composite set (`SubjectComposites.h`) at 640 × 480: for each part (0 and 1
// the tuning parts, 2 held out) the share of cases whose sureness is right (busy ground and filling the
// frame: sure; no subject: unsure or nothing found), the IoU of the masks handed out against the true
// outlines (mean, lowest, share ≥ 0.85 over the subjects; `busy85` over the busy grounds alone) and the
// share of sure masks with IoU ≥ 0.85; `sureWrong` counts the sure answers that are wrong (a sure mask
// below 0.85, or sure where there is no subject). Prints one line per case of the tuning parts; the held-out part
// only with its totals, so that tuning does not look at its cases. Skipped with a message when a file of
// the set is missing.
namespace composite {

void BM_SubjectMaskComposites(benchmark::State& state) {
    using namespace stencil::composites;
    const auto part = CompositePart(state.range(0));
    const bool heldOut = part == CompositePart::heldOut;
    std::vector<CompositeSpec> specs;
    std::vector<Composite> pictures;
    for (const CompositeSpec& spec : compositeSpecs()) {
        if (spec.part != part) continue;
        if (!missingCompositeFiles(spec).empty()) {
            state.SkipWithError((std::string("file missing: ") + missingCompositeFiles(spec).front() +
                                 "; install " + compositePackages()).c_str());
            return;
        }
        auto c = makeComposite(spec, 640, 480);
        if (!c) {
            state.SkipWithError((std::string("cannot read ") + spec.ground).c_str());
            return;
        }
        specs.push_back(spec);
        pictures.push_back(std::move(*c));
    }
    int right = 0, withSubject = 0, found = 0;
    double iouSum = 0, iouMin = 1;
    int iouAtLeast = 0, busy = 0, busyAtLeast = 0, sureAtLeast = 0, sureWrong = 0;
    bool printed = false;
    for (auto _ : state) {
        right = withSubject = found = iouAtLeast = busy = busyAtLeast = sureAtLeast = sureWrong = 0;
        iouSum = 0, iouMin = 1;
        for (size_t k = 0; k < specs.size(); ++k) {
            const Image& p = *pictures[k].picture;
            const ImageRef fresh = Image::make(p.width(), p.height(), p.layout(), p.data(), p.bytesPerRow());
            const auto mask = ForegroundMasker::mask(fresh);
            const bool subject = specs[k].kind != CompositeKind::noSubject;
            const bool sure = mask && !mask->unsure;
            right += sure == subject;
            sureWrong += sure && !subject;
            double iou = 0;
            if (subject) {
                ++withSubject;
                iou = mask ? maskIoU(mask->mask, pictures[k].truth) : 0;
                iouSum += iou;
                iouMin = std::min(iouMin, iou);
                iouAtLeast += iou >= 0.85;
                found += sure;
                sureAtLeast += sure && iou >= 0.85;
                sureWrong += sure && iou < 0.85;
                if (specs[k].kind == CompositeKind::busyGround) {
                    ++busy;
                    busyAtLeast += iou >= 0.85;
                }
            }
            if (!printed && !heldOut)
                std::printf("tuning%d   %-26s %-8s %-7s IoU %.3f\n", int(part) + 1, specs[k].name,
                            subject ? "subject" : "none", !mask ? "nothing" : mask->unsure ? "unsure" : "sure", iou);
        }
        printed = true;
    }
    state.counters["cases"] = double(specs.size());
    state.counters["sureRight"] = double(right) / double(specs.size());
    state.counters["meanIoU"] = withSubject ? iouSum / withSubject : 0;
    state.counters["minIoU"] = iouMin;
    state.counters["iou85"] = withSubject ? double(iouAtLeast) / withSubject : 0;
    state.counters["busy"] = busy;
    state.counters["busy85"] = busy ? double(busyAtLeast) / busy : 0;
    state.counters["sure"] = found;
    state.counters["sure85"] = sureAtLeast;
    state.counters["sureWrong"] = sureWrong;
}
BENCHMARK(BM_SubjectMaskComposites)->ArgName("part")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace composite

}  // namespace

// The finder's answers on photographs that no step of it was tuned on (scikit-image's samples, plasma's
// and lomiri 20.04's wallpapers, plasma's abstract ones), each at 320, 640 and 1600 px: per picture
// whether it is sure at each size and the share kept, and the IoU between the sure masks of two sizes
// (on the 320 px grid). Counters: `sure` answers, `sureKinds` pictures with a sure answer at some size,
// `sureMismatch` pairs of sizes where both are sure but their masks differ (IoU below 0.75: a sure answer
// that depends on the picture's size). Counts, not times. Skipped when no photograph is there.
namespace heldout {

const char* const pictures[] = {
    "/usr/lib/python3/dist-packages/skimage/data/astronaut.png",
    "/usr/lib/python3/dist-packages/skimage/data/coffee.png",
    "/usr/lib/python3/dist-packages/skimage/data/rocket.jpg",
    "/usr/lib/python3/dist-packages/skimage/data/motorcycle_left.png",
    "/usr/share/wallpapers/Autumn/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/summer_1am/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/FallenLeaf/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/Kite/contents/images/2560x1600.jpg",
    "/usr/share/wallpapers/SafeLanding/contents/images/5120x2880.jpg",
    "/usr/share/wallpapers/Shell/contents/images/5120x2880.jpg",
    "/usr/share/backgrounds/Fossa_by_Jasper_Roks.jpg",
    "/usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg",
    "/usr/share/backgrounds/umang_by_Abhishek_Mudgal.jpg",
    "/usr/share/backgrounds/sunset_by_Aitzol_Berasategi.jpg",
    "/usr/share/wallpapers/Altai/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Canopee/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Cascade/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Kokkini/contents/images/3840x2160.png",
    "/usr/share/wallpapers/Patak/contents/images/5120x2880.png",
    "/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg",
};

// The mask sampled to width × height by the nearest-pixel rule.
MaskBytes sampled(const MaskBytes& mask, int W, int H, int width, int height) {
    MaskBytes out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = mask[size_t(y * H / height) * size_t(W) + size_t(x * W / width)];
    return out;
}

void BM_SubjectMaskHeldOutSizes(benchmark::State& state) {
    constexpr int sides[] = {320, 640, 1600};
    int sure = 0, sureKinds = 0, mismatch = 0, seen = 0;
    for (auto _ : state) {
        sure = sureKinds = mismatch = seen = 0;
        for (const char* path : pictures) {
            const ImageRef original = ImageFile::load(path, 1600);
            if (!original) continue;
            ++seen;
            std::vector<std::optional<MaskBytes>> sureMasks;
            int gridW = 0, gridH = 0;
            std::string line;
            for (const int side : sides) {
                const auto work = StencilEngine::prepareWorkImage(original, side);
                if (!work) continue;
                const ImageRef picture = work->cgImage;
                const int W = picture->width(), H = picture->height();
                if (!gridW) gridW = W, gridH = H;
                const auto mask = ForegroundMasker::mask(picture);
                const bool isSure = mask && !mask->unsure;
                double kept = 0;
                if (mask) kept = double(std::count(mask->mask.begin(), mask->mask.end(), uint8_t(255))) / double(mask->mask.size());
                char cell[64];
                std::snprintf(cell, sizeof cell, "  %4d: %-7s %5.1f %%", side, !mask ? "nothing" : isSure ? "sure" : "unsure", 100 * kept);
                line += cell;
                sure += isSure;
                sureMasks.push_back(isSure ? std::optional<MaskBytes>(sampled(mask->mask, W, H, gridW, gridH)) : std::nullopt);
            }
            sureKinds += std::any_of(sureMasks.begin(), sureMasks.end(), [](const auto& m) { return m.has_value(); });
            for (size_t a = 0; a < sureMasks.size(); ++a)
                for (size_t b = a + 1; b < sureMasks.size(); ++b)
                    if (sureMasks[a] && sureMasks[b]) {
                        const double iou = composites::maskIoU(*sureMasks[a], *sureMasks[b]);
                        mismatch += iou < 0.75;
                        char cell[48];
                        std::snprintf(cell, sizeof cell, "  IoU %d-%d %.2f", sides[a], sides[b], iou);
                        line += cell;
                    }
            // A plasma wallpaper by its folder's name, any other picture by its file's.
            const std::string full = path;
            const size_t folder = full.find("/wallpapers/");
            const std::string name = folder != std::string::npos
                                         ? full.substr(folder + 12, full.find('/', folder + 12) - folder - 12)
                                         : full.substr(full.find_last_of('/') + 1);
            std::printf("%-28s%s\n", name.c_str(), line.c_str());
        }
    }
    if (seen == 0) {
        state.SkipWithError("no photograph: install python3-skimage, plasma-workspace-wallpapers, lomiri-wallpapers-20.04");
        return;
    }
    state.counters["pictures"] = seen;
    state.counters["sure"] = sure;
    state.counters["sureKinds"] = sureKinds;
    state.counters["sureMismatch"] = mismatch;
}
BENCHMARK(BM_SubjectMaskHeldOutSizes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace heldout

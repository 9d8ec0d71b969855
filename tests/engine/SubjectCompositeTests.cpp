// The subject finder on composites with a known outline (bench/SubjectComposites.h): real cut-outs pasted
// on real busy photographs must be found, sure, along their outline; wallpapers, stripes and textures
// without one subject must be called unsure; and a correct mask of a subject on a busy ground must not be
// taken for a fragment. Small pictures, a few cases of each kind, so the run stays short (two at the
// benchmark's 640 × 480, where the step they check works). The files come
// from Debian packages that scripts/setup installs; without one a test is skipped, naming the packages.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/SubjectSeeds.h"
#include "bench/SubjectComposites.h"

using namespace stencil;
using namespace stencil::composites;

namespace {

constexpr int compositeWidth = 320, compositeHeight = 240;

const CompositeSpec& compositeSpecNamed(const std::string& name) {
    for (const CompositeSpec& spec : compositeSpecs())
        if (name == spec.name) return spec;
    static const CompositeSpec none{"", CompositeKind::noSubject, "", nullptr, 0, 0, 0, CompositePart::firstTuning};
    return none;
}

// The files of the named composites that are missing, as a message naming the packages; empty when all
// are there.
std::string missingCompositeMessage(std::initializer_list<const char*> names) {
    std::string message;
    for (const char* name : names)
        for (const std::string& file : missingCompositeFiles(compositeSpecNamed(name))) message += file + " ";
    return message.empty() ? message : message + "missing: install " + compositePackages();
}

Composite loadComposite(const std::string& name, int width = compositeWidth, int height = compositeHeight) {
    const CompositeSpec& spec = compositeSpecNamed(name);
    EXPECT_TRUE(*spec.name) << name << " is not in the composite set";
    auto composite = makeComposite(spec, width, height);
    EXPECT_TRUE(composite) << "cannot make " << name;
    return composite ? std::move(*composite) : Composite{};
}

// The finder's mask of the named composite at width × height: a subject, sure, at IoU ≥ 0.85 against
// the cut-out's outline.
void expectSureAlongOutline(const char* name, int width, int height) {
    const Composite c = loadComposite(name, width, height);
    ASSERT_TRUE(c.picture);
    const auto subject = ForegroundMasker::mask(c.picture, {}, std::make_shared<GrabCutSegmenter>());
    ASSERT_TRUE(subject) << name << ": no subject found";
    const double iou = maskIoU(subject->mask, c.truth);
    std::printf("%-22s at %d x %d: unsure %d, IoU %.3f\n", name, width, height, int(subject->unsure), iou);
    EXPECT_FALSE(subject->unsure) << name;
    EXPECT_GE(iou, 0.85) << name;
}

// Skips the test when a file of the named composites is missing.
#define SKIP_WITHOUT_COMPOSITE_FILES(...)                                                  \
    if (const std::string missing = missingCompositeMessage({__VA_ARGS__}); !missing.empty()) \
    GTEST_SKIP() << missing

class SubjectComposite : public ::testing::TestWithParam<const char*> {};

// A cut-out whose colours clearly differ from a busy ground: found along its outline and sure.
TEST_P(SubjectComposite, ASubjectOnABusyGroundIsFoundSureAlongItsOutline) {
    SKIP_WITHOUT_COMPOSITE_FILES(GetParam());
    expectSureAlongOutline(GetParam(), compositeWidth, compositeHeight);
}

INSTANTIATE_TEST_SUITE_P(BusyGrounds, SubjectComposite,
                         ::testing::Values("MeadowPrinter25", "RainKeyboard25"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class SubjectCompositeLightRim : public ::testing::TestWithParam<const char*> {};

// Light parts of a subject whose colour the ground shares, which the segmentation left out with the
// ground: the pale rims of the phone on light wood and of the display before a pale sky (IoU 0.75 and
// 0.68). At the benchmark's 640 × 480, since at 320 × 240 the picture is segmented at 96 px, where these
// rims blur into the ground.
TEST_P(SubjectCompositeLightRim, ItsLightRimIsKept) {
    SKIP_WITHOUT_COMPOSITE_FILES(GetParam());
    expectSureAlongOutline(GetParam(), 640, 480);
}

INSTANTIATE_TEST_SUITE_P(Grounds, SubjectCompositeLightRim,
                         ::testing::Values("WoodPhone25", "BridgeDisplay30"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The step behind the light-rim cases, on a picture made in code: a dark block (kept) in a light grey
// rim on a textured green ground, and a second dark block (kept) beside a patch of the same grey that
// touches the frame. The rim comes back; the grey patch at the frame and the ground stay out.
TEST(SubjectSeedsEnclosedPlainParts, ARimClosedOffByEdgesComesBackTheGroundDoesNot) {
    constexpr int W = 96, H = 72;
    std::vector<uint8_t> bgr(size_t(W) * H * 3);
    std::vector<uint8_t> kept(size_t(W) * H, 0);
    const auto inBox = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint32_t hash = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
            hash = (hash ^ (hash >> 13)) * 1274126177u;
            const int v = int((hash ^ (hash >> 16)) & 63u) - 32;
            int b = 40 + v / 3, g = 140 + v, r = 60 + v / 2;  // grass
            if (inBox(x, y, 24, 16, 72, 56) || inBox(x, y, 0, 0, 14, 10)) b = g = r = 200;  // rim, grey patch
            if (inBox(x, y, 29, 21, 67, 51) || inBox(x, y, 14, 0, 24, 10)) {
                b = g = r = 40;  // the part kept
                kept[size_t(y) * W + size_t(x)] = 1;
            }
            uint8_t* p = &bgr[(size_t(y) * W + size_t(x)) * 3];
            p[0] = uint8_t(b), p[1] = uint8_t(g), p[2] = uint8_t(r);
        }
    const std::vector<uint8_t> parts = SubjectSeeds::enclosedPlainParts({W, H, bgr.data()}, kept);
    ASSERT_EQ(parts.size(), kept.size());
    int rim = 0, rimTaken = 0, patchTaken = 0, groundTaken = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const bool taken = parts[size_t(y) * W + size_t(x)] != 0;
            if (inBox(x, y, 29, 21, 67, 51) || inBox(x, y, 14, 0, 24, 10)) continue;
            if (inBox(x, y, 24, 16, 72, 56)) {
                ++rim;
                rimTaken += taken;
            } else if (inBox(x, y, 0, 0, 14, 10)) {
                patchTaken += taken;
            } else if (!inBox(x, y, 23, 15, 73, 57) && !inBox(x, y, 0, 0, 25, 11)) {  // beyond the edges round them
                groundTaken += taken;
            }
        }
    EXPECT_GE(rimTaken, rim * 9 / 10) << "the rim closed off by edges comes back";
    EXPECT_EQ(patchTaken, 0) << "the grey patch reaches the frame";
    EXPECT_EQ(groundTaken, 0) << "the textured ground stays out";
}

class NoSubjectComposite : public ::testing::TestWithParam<const char*> {};

// A picture without one subject: whatever part the segmenter keeps, the finder is not sure of it.
TEST_P(NoSubjectComposite, APictureWithoutOneSubjectIsNotShownAsSure) {
    SKIP_WITHOUT_COMPOSITE_FILES(GetParam());
    const Composite c = loadComposite(GetParam());
    ASSERT_TRUE(c.picture);
    const auto subject = ForegroundMasker::mask(c.picture, {}, std::make_shared<GrabCutSegmenter>());
    std::printf("%-22s %s\n", GetParam(), !subject ? "nothing found" : subject->unsure ? "unsure" : "sure");
    if (subject) {
        EXPECT_TRUE(subject->unsure) << GetParam() << ": a part of it was presented as the subject";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, NoSubjectComposite,
                         ::testing::Values("AbstractFlow", "StripesDark", "AbstractWaves", "StripesLight", "TextureDune"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The true outline of a subject on a busy ground, given as the mask, sets it apart: the check does not
// call it a fragment because the ground is busier than the subject. A disc cut from a photograph, pasted
// on a meadow and on a forest stream at 12, 25 and 35 % of the frame.
TEST(SubjectCompositeCertainty, ATrueOutlineOnABusyGroundIsSure) {
    struct Paste {
        const char* ground;
        const char* disc;
    };
    SKIP_WITHOUT_COMPOSITE_FILES("TextureMeadow", "TextureDune", "SceneStream", "TextureBlinds");
    for (const Paste paste : {Paste{"TextureMeadow", "TextureDune"}, Paste{"SceneStream", "TextureBlinds"}}) {
        const Composite ground = loadComposite(paste.ground);
        const Composite source = loadComposite(paste.disc);
        ASSERT_TRUE(ground.picture && source.picture);
        for (const double share : {0.12, 0.25, 0.35}) {
            const int W = compositeWidth, H = compositeHeight;
            const double r = std::sqrt(share * W * H / M_PI), cx = 0.45 * W, cy = 0.55 * H;
            std::vector<uint8_t> px(ground.picture->data().begin(), ground.picture->data().end());
            MaskBytes truth(size_t(W) * H, 0);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > r) continue;
                    const size_t i = size_t(y) * W + size_t(x);
                    std::copy_n(source.picture->data().data() + i * 4, 4, px.data() + i * 4);
                    truth[i] = 255;
                }
            const ImageRef pasted = Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, std::move(px));
            EXPECT_FALSE(ForegroundMasker::setsNoSubjectApart(truth, *pasted))
                << "a disc of " << paste.disc << " on " << paste.ground << " at " << share * 100 << " %";
        }
    }
}

}  // namespace

// The subject finder on real photographs of each kind it must handle (Debian's mate-backgrounds and
// lomiri-wallpapers-16.04, which scripts/setup installs), judged against a rough hand-made reference:
// ellipses inside the subject that the mask must mostly cover, and rectangles of plain background that it
// must mostly leave out; and on photographs where it finds no subject set apart from a background, which
// must say so and keep the whole picture. Plus an illustration on a plain backdrop, made in code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/engine/SubjectSeeds.h"
#include "StencilCore/graphics/ImageFile.h"
#include "SubjectPhotoPictures.h"

using namespace stencil;

namespace {

constexpr const char* photoFolder = "/usr/share/backgrounds/mate/nature/";
constexpr int workSide = 1600;

using subject_photos::Box;
using subject_photos::Ellipse;
using subject_photos::keptShare;

struct PhotoCase {
    const char* file;
    const char* kind;
    std::vector<Ellipse> subject;   // must be covered by at least `minCover`
    std::vector<Box> background;    // may be covered by at most `maxLeak`
    double minCover;
    double maxLeak;
};

struct Judgement {
    double cover = 0, leak = 0;
};

Judgement judge(const MaskBytes& mask, int W, int H, const PhotoCase& c) {
    double in = 0, inCount = 0, out = 0, outCount = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double u = (x + 0.5) / W, v = (y + 0.5) / H;
            const bool subject = mask[size_t(y) * size_t(W) + size_t(x)] != 0;
            for (const Ellipse& e : c.subject) {
                const double a = (u - e.cx) / e.rx, b = (v - e.cy) / e.ry;
                if (a * a + b * b <= 1) {
                    ++inCount;
                    in += subject;
                    break;
                }
            }
            for (const Box& r : c.background)
                if (u >= r.x0 && u <= r.x1 && v >= r.y0 && v <= r.y1) {
                    ++outCount;
                    out += subject;
                    break;
                }
        }
    return {inCount > 0 ? in / inCount : 0, outCount > 0 ? out / outCount : 0};
}

class SubjectPhoto : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(SubjectPhoto, MaskCoversTheSubjectAndLeavesTheBackground) {
    const PhotoCase& c = GetParam();
    const std::string path = std::string(photoFolder) + c.file;
    ASSERT_TRUE(std::filesystem::exists(path))
        << path << " is missing: the Debian package mate-backgrounds holds it (scripts/setup installs it)";
    const ImageRef work = subject_photos::photoWorkImage(path, std::nullopt, workSide);
    ASSERT_TRUE(work) << "cannot read " << path;
    const auto subject = ForegroundMasker::mask(work, {}, std::make_shared<GrabCutSegmenter>());
    ASSERT_TRUE(subject) << c.file << ": no subject found";
    EXPECT_FALSE(subject->unsure) << c.file << ": a subject set apart from its background counts as found";
    const Judgement j = judge(subject->mask, work->width(), work->height(), c);
    std::printf("%-18s %-28s subject covered %5.1f %%, background kept %5.1f %%\n", c.file, c.kind, 100 * j.cover,
                100 * j.leak);
    EXPECT_GE(j.cover, c.minCover) << c.file;
    EXPECT_LE(j.leak, c.maxLeak) << c.file;
}

// Judged by eye on each photograph; shares of width and height.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SubjectPhoto,
    ::testing::Values(
        // A red flower in focus before a blurred orange-and-green garden.
        PhotoCase{"Garden.jpg", "sharp before blurred", {{0.70, 0.55, 0.15, 0.25}}, {{0, 0, 0.3, 0.45}, {0, 0.6, 0.25, 1}},
                  0.85, 0.10},
        // Dandelion seeds in focus before a blurred orange flower; the seed head is the solid part.
        PhotoCase{"TwoWings.jpg", "sharp before blurred", {{0.66, 0.94, 0.05, 0.05}}, {{0, 0, 0.3, 1}, {0.8, 0.6, 1, 1}},
                  0.70, 0.10},
        // A yellow flower on a dark backdrop, touching the top, right and bottom edges.
        PhotoCase{"YellowFlower.jpg", "touching the frame", {{0.78, 0.6, 0.16, 0.3}, {0.42, 0.55, 0.08, 0.06}},
                  {{0, 0, 0.18, 1}}, 0.85, 0.10},
        // A water crown, small and right of centre, before a blurred backdrop.
        PhotoCase{"Aqua.jpg", "small, off centre", {{0.69, 0.6, 0.1, 0.12}}, {{0, 0, 0.4, 1}, {0.4, 0, 1, 0.3}}, 0.85,
                  0.10}),
    [](const ::testing::TestParamInfo<PhotoCase>& info) {
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// An illustration on a plain backdrop: a logo of three flat colours, with a hole, on white.
TEST(SubjectIllustration, FlatLogoOnPlainBackdropIsFoundWhole) {
    constexpr int W = 800, H = 500;
    std::vector<uint8_t> px(size_t(W) * H * 4);
    const auto inside = [](double x, double y) {
        const double dx = x - 400, dy = y - 250, d = std::hypot(dx, dy);
        if (d <= 180 && d >= 60) return dy < 0 ? 1 : 2;                      // ring, two colours
        if (std::abs(dx) < 30 && dy > 190 && dy < 230) return 3;            // a foot below it
        return 0;
    };
    const uint8_t colours[4][3] = {{255, 255, 255}, {30, 90, 200}, {230, 120, 20}, {40, 40, 40}};  // RGB
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int k = inside(x + 0.5, y + 0.5);
            uint8_t* p = &px[(size_t(y) * W + size_t(x)) * 4];
            p[0] = colours[k][2];
            p[1] = colours[k][1];
            p[2] = colours[k][0];
            p[3] = 255;
        }
    const ImageRef logo = Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, std::move(px));
    SubjectMaskOptions options;
    options.illustrationMode = true;
    const auto subject = ForegroundMasker::mask(logo, options, std::make_shared<GrabCutSegmenter>());
    ASSERT_TRUE(subject);
    EXPECT_FALSE(subject->unsure);
    const MaskBytes* mask = &subject->mask;
    size_t wrong = 0, total = 0;
    for (int y = 0; y < H; y += 2)
        for (int x = 0; x < W; x += 2) {
            const bool subject = inside(x + 0.5, y + 0.5) != 0 || std::hypot(x + 0.5 - 400, y + 0.5 - 250) < 60;
            // Two pixels either side of an outline may go either way.
            bool nearEdge = false;
            for (int d = -2; d <= 2 && !nearEdge; d += 4)
                nearEdge = (inside(x + 0.5 + d, y + 0.5) != 0) != (inside(x + 0.5, y + 0.5) != 0) ||
                           (inside(x + 0.5, y + 0.5 + d) != 0) != (inside(x + 0.5, y + 0.5) != 0);
            if (nearEdge) continue;
            ++total;
            wrong += ((*mask)[size_t(y) * W + size_t(x)] != 0) != subject;
        }
    EXPECT_LT(double(wrong) / double(total), 0.01);
}

// Photographs where the cues find, or do not find, a subject set apart from a background. Before the
// check the finder handed out a fragment of the first four as the subject (the foliage around the
// dragonfly, 56 % of the frame; the tips of the stamens of a flower filling the frame, 3.5 %; a strip of
// the meadow, 28 %; bits of a stormy landscape, 2 %); the dogs are found, whether they fill the frame or
// stand in it as in a portrait.
struct CertaintyCase {
    const char* name;
    const char* path;
    std::optional<Box> crop;
    bool unsure;
};

class SubjectCertainty : public ::testing::TestWithParam<CertaintyCase> {};

TEST_P(SubjectCertainty, AFragmentIsNotPresentedAsTheSubject) {
    const CertaintyCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::exists(c.path))
        << c.path << " is missing: the Debian packages mate-backgrounds and lomiri-wallpapers-16.04 hold it "
                     "(scripts/setup installs them)";
    const ImageRef work = subject_photos::photoWorkImage(c.path, c.crop, workSide);
    ASSERT_TRUE(work) << "cannot read " << c.path;
    for (const bool illustrationMode : {false, true}) {
        SubjectMaskOptions options;
        options.illustrationMode = illustrationMode;
        const auto subject = ForegroundMasker::mask(work, options, std::make_shared<GrabCutSegmenter>());
        ASSERT_TRUE(subject) << c.name;
        std::printf("%-16s illustration mode %d: unsure %d, kept %5.1f %%\n", c.name, int(illustrationMode),
                    int(subject->unsure), 100 * keptShare(subject->mask));
        EXPECT_EQ(subject->unsure, c.unsure) << c.name;
        if (c.unsure) EXPECT_EQ(keptShare(subject->mask), 1.0) << c.name << ": the whole picture is kept";
        else EXPECT_LT(keptShare(subject->mask), 0.6) << c.name << ": the background is removed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SubjectCertainty,
    ::testing::Values(
        CertaintyCase{"Dragonfly", "/usr/share/backgrounds/Dragonfly_by_Bolly.jpg", std::nullopt, true},
        CertaintyCase{"FreshFlower", "/usr/share/backgrounds/mate/nature/FreshFlower.jpg", std::nullopt, true},
        CertaintyCase{"GreenMeadow", "/usr/share/backgrounds/mate/nature/GreenMeadow.jpg", std::nullopt, true},
        CertaintyCase{"Storm", "/usr/share/backgrounds/mate/nature/Storm.jpg", std::nullopt, true},
        CertaintyCase{"DogFillingFrame", "/usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg",
                      Box{0.42, 0.42, 0.72, 0.66}, false},
        CertaintyCase{"DogsPortrait", "/usr/share/backgrounds/friends_by_Aitzol_Berasategi.jpg",
                      Box{0.2, 0.15, 0.8, 0.75}, false}),
    [](const ::testing::TestParamInfo<CertaintyCase>& info) { return std::string(info.param.name); });

}  // namespace

// Searches that start at once (the search ahead and a separation's) must not race in OpenCV's lazily
// filled conversion tables: under the leak checker a lost copy fails this test.
TEST(SubjectSeedsThreads, SearchesStartingTogetherAgreeAndLoseNothing) {
    constexpr int side = 64;
    std::vector<uint8_t> bgr(size_t(side) * side * 3, 235);
    for (int y = 20; y < 44; ++y)
        for (int x = 20; x < 44; ++x) {
            uint8_t* p = &bgr[(size_t(y) * side + size_t(x)) * 3];
            p[0] = 30, p[1] = 40, p[2] = 200;
        }
    const SubjectSeeds::BgrPicture picture{side, side, bgr.data()};
    std::vector<SubjectSeeds::Cues> results(8);
    std::vector<std::thread> searches;
    for (auto& result : results) searches.emplace_back([&] { result = SubjectSeeds::compute(picture, {}); });
    for (auto& search : searches) search.join();
    for (const auto& result : results) {
        ASSERT_EQ(result.score.size(), size_t(side) * side);
        EXPECT_EQ(result.score, results.front().score);
        EXPECT_GT(result.score[size_t(32) * side + 32], result.score[size_t(2) * side + 2]) << "the red square is the subject";
    }
}

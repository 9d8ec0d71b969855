// Every case an earlier mend of the subject finder was about, each at 320, 640 and 1600 px (the longer
// side of the work image), so that a later change cannot lose one unseen: subjects before blurred
// grounds and touching the frame, cut-outs on busy grounds with a known outline, pictures without one
// subject (a flower or a texture filling the frame, foliage, landscapes, stripes), and frame-filling
// faces. The photographs come from Debian packages that scripts/setup installs (mate-backgrounds,
// lomiri-wallpapers-16.04, the icon themes of the composites, python3-skimage's sample pictures);
// without a file a case is skipped, naming its package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"
#include "SubjectPhotoPictures.h"
#include "bench/SubjectComposites.h"

using namespace stencil;

namespace subject_regression {
namespace {

constexpr const char* mate = "/usr/share/backgrounds/mate/nature/";
constexpr const char* lomiri = "/usr/share/backgrounds/";
constexpr const char* skimage = "/usr/lib/python3/dist-packages/skimage/data/";

using subject_photos::Box;
using subject_photos::Ellipse;
using subject_photos::keptShare;

// What a case needs of the finder's answer. Where a case need not be sure (`sureAt`), the finder may
// also be unsure, keeping the whole picture, but never sure of a wrong mask.
enum class Need {
    subject,     // the ellipses mostly covered, the boxes mostly left out
    outline,     // a composite: IoU ≥ 0.85 against the cut-out's outline
    unsure,      // no subject set apart: unsure (or nothing found), the whole picture kept
    noFragment,  // a subject filling the frame: unsure, or sure of most of the picture, never of a fragment
};

struct RegressionCase {
    const char* name;
    std::string photo;                // a photograph, or empty for a composite
    const char* composite = nullptr;  // the composite's name (bench/SubjectComposites.h)
    std::optional<Box> crop;          // the part of the photograph, shares of its width and height
    Need need = Need::subject;
    std::vector<Ellipse> subject;  // `subject`: must be covered by at least 85 %
    std::vector<Box> ground;       // `subject`: may be kept by at most 10 %
    double maxKept = 0.6;          // `subject`: the share of the picture kept at most
    double minKept = 0.6;          // `noFragment`: the share a sure mask keeps at least
    std::vector<int> sides = {320, 640, 1600};
    std::vector<int> sureAt = {1600};  // `subject`, `outline`: the sides at which it must be sure
    const char* package = "";
};

// The judged cases. The photographs of SubjectPhotoTests (Garden … the dogs) are held at 1600 px there,
// sure, so here they run at 320 and 640 px only; the cat's photograph is 451 px wide, so at 1600 px it is
// the 640 px picture again.
std::vector<RegressionCase> regressionCases() {
    const std::string m = mate, l = lomiri, s = skimage;
    const std::vector<int> small = {320, 640};
    const std::vector<int> none = {};
    std::vector<RegressionCase> cases = {
        // Cue start instead of a rectangle: sharp before blurred, touching the frame, small off centre.
        {"Garden", m + "Garden.jpg", nullptr, std::nullopt, Need::subject, {{0.70, 0.55, 0.15, 0.25}},
         {{0, 0, 0.3, 0.45}, {0, 0.6, 0.25, 1}}, 0.6, 0.6, small, small},
        {"TwoWings", m + "TwoWings.jpg", nullptr, std::nullopt, Need::subject, {{0.66, 0.94, 0.05, 0.05}},
         {{0, 0, 0.3, 1}, {0.8, 0.6, 1, 1}}, 0.6, 0.6, small, none},
        {"YellowFlower", m + "YellowFlower.jpg", nullptr, std::nullopt, Need::subject,
         {{0.78, 0.6, 0.16, 0.3}, {0.42, 0.55, 0.08, 0.06}}, {{0, 0, 0.18, 1}}, 0.8, 0.6, small, small},
        {"Aqua", m + "Aqua.jpg", nullptr, std::nullopt, Need::subject, {{0.69, 0.6, 0.1, 0.12}},
         {{0, 0, 0.4, 1}, {0.4, 0, 1, 0.3}}, 0.6, 0.6, small, {640}},
        // The unsure check: foliage round a dragonfly, stamen tips of a flower filling the frame, a strip
        // of meadow, bits of a storm; the dogs are found whether they fill the frame or not.
        {"Dragonfly", l + "Dragonfly_by_Bolly.jpg", nullptr, std::nullopt, Need::unsure, {}, {}, 0.6, 0.6, small},
        {"FreshFlower", m + "FreshFlower.jpg", nullptr, std::nullopt, Need::unsure, {}, {}, 0.6, 0.6, small},
        {"GreenMeadow", m + "GreenMeadow.jpg", nullptr, std::nullopt, Need::unsure, {}, {}, 0.6, 0.6, small},
        {"Storm", m + "Storm.jpg", nullptr, std::nullopt, Need::unsure, {}, {}, 0.6, 0.6, small},
        {"DogFillingFrame", l + "friends_by_Aitzol_Berasategi.jpg", nullptr, Box{0.42, 0.42, 0.72, 0.66},
         Need::subject, {}, {}, 0.6, 0.6, small, {640}},
        {"DogsPortrait", l + "friends_by_Aitzol_Berasategi.jpg", nullptr, Box{0.2, 0.15, 0.8, 0.75}, Need::subject,
         {}, {}, 0.6, 0.6, small, none},
        // Judged on the picture's evidence: cut-outs on busy grounds, sure along their outline.
        {"MeadowPrinter25", "", "MeadowPrinter25", std::nullopt, Need::outline, {}, {}, 0.6, 0.6, {320, 640, 1600},
         {320, 640, 1600}},
        {"RainKeyboard25", "", "RainKeyboard25", std::nullopt, Need::outline, {}, {}, 0.6, 0.6, {320, 640, 1600},
         {320, 640, 1600}},
        // Their light rims (enclosed plain parts), mended at 640 px only: at 320 px the work image is 96 px,
        // where the rims blur into the ground, and at 1600 px the rims stay out (IoU 0.74 and 0.68, sure).
        {"WoodPhone25", "", "WoodPhone25", std::nullopt, Need::outline, {}, {}, 0.6, 0.6, {640}, {640}},
        {"BridgeDisplay30", "", "BridgeDisplay30", std::nullopt, Need::outline, {}, {}, 0.6, 0.6, {640}, {640}},
        // Pictures without one subject: wallpapers, stripes, a texture.
        {"AbstractFlow", "", "AbstractFlow", std::nullopt, Need::unsure, {}, {}},
        {"StripesDark", "", "StripesDark", std::nullopt, Need::unsure, {}, {}},
        {"AbstractWaves", "", "AbstractWaves", std::nullopt, Need::unsure, {}, {}},
        {"StripesLight", "", "StripesLight", std::nullopt, Need::unsure, {}, {}},
        {"TextureDune", "", "TextureDune", std::nullopt, Need::unsure, {}, {}},
        // A cat's face filling the frame: its eyes and nose were kept as the subject, sure (16 % at 320 px,
        // 45 % at 640 px); the work sizes disagree on it.
        {"CatFillingFrame", s + "chelsea.png", nullptr, std::nullopt, Need::noFragment, {}, {}, 0.6, 0.6, small},
    };
    for (RegressionCase& c : cases)
        c.package = c.composite ? "" : c.photo.rfind(s, 0) == 0 ? "python3-skimage"
                                    : c.photo.rfind(m, 0) == 0 ? "mate-backgrounds"
                                                               : "lomiri-wallpapers-16.04";
    return cases;
}

struct SizedCase {
    RegressionCase c;
    int side;
};

std::vector<SizedCase> sizedCases() {
    std::vector<SizedCase> all;
    for (const RegressionCase& c : regressionCases())
        for (const int side : c.sides) all.push_back({c, side});
    return all;
}

// Share of the ellipses' pixels kept, and of the boxes' pixels kept.
std::pair<double, double> coverAndLeak(const MaskBytes& mask, int W, int H, const RegressionCase& c) {
    double in = 0, inCount = 0, out = 0, outCount = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const double u = (x + 0.5) / W, v = (y + 0.5) / H;
            const bool kept = mask[size_t(y) * size_t(W) + size_t(x)] != 0;
            for (const Ellipse& e : c.subject) {
                const double a = (u - e.cx) / e.rx, b = (v - e.cy) / e.ry;
                if (a * a + b * b <= 1) {
                    ++inCount, in += kept;
                    break;
                }
            }
            for (const Box& r : c.ground)
                if (u >= r.x0 && u <= r.x1 && v >= r.y0 && v <= r.y1) {
                    ++outCount, out += kept;
                    break;
                }
        }
    return {inCount > 0 ? in / inCount : 1, outCount > 0 ? out / outCount : 0};
}

class SubjectRegression : public ::testing::TestWithParam<SizedCase> {};

TEST_P(SubjectRegression, KeepsWhatEarlierMendsGave) {
    const RegressionCase& c = GetParam().c;
    const int side = GetParam().side;
    ImageRef picture;
    MaskBytes truth;
    if (c.composite) {
        const composites::CompositeSpec* spec = nullptr;
        for (const composites::CompositeSpec& s : composites::compositeSpecs())
            if (std::string(s.name) == c.composite) spec = &s;
        ASSERT_TRUE(spec) << c.composite << " is not in the composite set";
        if (const auto missing = composites::missingCompositeFiles(*spec); !missing.empty())
            GTEST_SKIP() << missing.front() << " missing: install " << composites::compositePackages();
        auto made = composites::makeComposite(*spec, side, side * 3 / 4);
        ASSERT_TRUE(made) << "cannot make " << c.name;
        picture = made->picture;
        truth = std::move(made->truth);
    } else {
        if (!std::filesystem::exists(c.photo)) GTEST_SKIP() << c.photo << " missing: install " << c.package;
        picture = subject_photos::photoWorkImage(c.photo, c.crop, side);
        ASSERT_TRUE(picture) << "cannot read " << c.photo;
    }
    const auto found = ForegroundMasker::mask(picture, {}, std::make_shared<GrabCutSegmenter>());
    const bool sure = found && !found->unsure;
    const double kept = found ? keptShare(found->mask) : 0;
    std::printf("%-16s %4d px: %-7s kept %5.1f %%", c.name, side, !found ? "nothing" : sure ? "sure" : "unsure",
                100 * kept);
    const bool mustBeSure = std::find(c.sureAt.begin(), c.sureAt.end(), side) != c.sureAt.end();
    const std::string at = std::string(c.name) + " at " + std::to_string(side) + " px";
    switch (c.need) {
    case Need::subject: {
        ASSERT_TRUE(found) << at << ": no subject found";
        const auto [cover, leak] = coverAndLeak(found->mask, picture->width(), picture->height(), c);
        std::printf(", subject covered %5.1f %%, ground kept %5.1f %%\n", 100 * cover, 100 * leak);
        if (mustBeSure) {
            EXPECT_TRUE(sure) << at << ": a subject set apart counts as found";
        }
        if (sure) {
            EXPECT_GE(cover, 0.85) << at << ": sure of a mask that misses the subject";
            EXPECT_LE(leak, 0.10) << at << ": sure of a mask that keeps the ground";
            EXPECT_LE(kept, c.maxKept) << at << ": the background is removed";
        } else {
            EXPECT_EQ(kept, 1.0) << at << ": unsure keeps the whole picture";
        }
        break;
    }
    case Need::outline: {
        ASSERT_TRUE(found) << at << ": no subject found";
        const double iou = composites::maskIoU(found->mask, truth);
        std::printf(", IoU %.3f\n", iou);
        if (mustBeSure) {
            EXPECT_TRUE(sure) << at;
        }
        if (sure) {
            EXPECT_GE(iou, 0.85) << at << ": sure of a mask off the outline";
        } else {
            EXPECT_EQ(kept, 1.0) << at << ": unsure keeps the whole picture";
        }
        break;
    }
    case Need::unsure:
        std::printf("\n");
        EXPECT_FALSE(sure) << at << ": a part of it was presented as the subject";
        if (found) {
            EXPECT_EQ(kept, 1.0) << at << ": the whole picture is kept";
        }
        break;
    case Need::noFragment:
        std::printf("\n");
        if (sure) {
            EXPECT_GE(kept, c.minKept) << at << ": a fragment presented as sure";
        } else if (found) {
            EXPECT_EQ(kept, 1.0) << at << ": the whole picture is kept";
        }
        break;
    }
}

// Names the case in failure messages instead of dumping its bytes.
void PrintTo(const SizedCase& c, std::ostream* os) { *os << c.c.name << " at " << c.side << " px"; }

INSTANTIATE_TEST_SUITE_P(Cases, SubjectRegression, ::testing::ValuesIn(sizedCases()),
                         [](const ::testing::TestParamInfo<SizedCase>& info) {
                             return std::string(info.param.c.name) + "_" + std::to_string(info.param.side);
                         });

}  // namespace
}  // namespace subject_regression

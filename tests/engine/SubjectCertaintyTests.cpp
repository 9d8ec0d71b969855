// Whether the subject finder found a subject set apart from a background, on pictures made in code: a
// fragment of a picture without such a subject is reported as unsure, with the whole picture kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ForegroundSegmenter.h"

using namespace stencil;

namespace {

struct Shade {
    int r, g, b;
};

ImageRef shadedPicture(int W, int H, const std::function<Shade(int, int)>& colour) {
    std::vector<uint8_t> px(size_t(W) * size_t(H) * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Shade c = colour(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(W) + size_t(x)) * 4];
            p[0] = uint8_t(std::clamp(c.b, 0, 255));
            p[1] = uint8_t(std::clamp(c.g, 0, 255));
            p[2] = uint8_t(std::clamp(c.r, 0, 255));
            p[3] = 255;
        }
    return Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, std::move(px));
}

// A repeatable hash of a pixel position, 0 … 255.
int grain(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return int((h ^ (h >> 16)) & 255u);
}

// Fur-like: browns that change from pixel to pixel.
Shade fur(int x, int y) {
    const int v = grain(x, y) / 3 - 42;
    return {140 + v, 100 + v, 60 + v / 2};
}

// Smooth: a slow gradient of greys, as a blurred background.
Shade blurred(int x, int y) { return {110 + x / 20, 120 + y / 20, 130}; }

// Grass-like: greens that change strongly from pixel to pixel.
Shade grass(int x, int y) {
    const int v = grain(x, y) / 2 - 64;
    return {60 + v / 2, 140 + v, 40 + v / 3};
}

// A red ball lit from the upper left: smooth shading, no texture.
Shade shadedBall(int x, int y, double cx, double cy, double r) {
    const double light = 1 - 0.6 * std::hypot(x + 0.5 - (cx - 0.4 * r), y + 0.5 - (cy - 0.4 * r)) / (1.6 * r);
    return {int(60 + 180 * light), int(15 + 30 * light), int(15 + 30 * light)};
}

// A subject with detail: reds that change from pixel to pixel.
Shade detailedRed(int x, int y) { return {180 + grain(x, y) / 4, 30 + grain(y, x) / 6, 30}; }

bool inDisc(int x, int y, double cx, double cy, double r) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return dx * dx + dy * dy <= r * r;
}

MaskBytes maskOf(int W, int H, const std::function<bool(int, int)>& kept) {
    MaskBytes m(size_t(W) * size_t(H), 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (kept(x, y)) m[size_t(y) * size_t(W) + size_t(x)] = 255;
    return m;
}

// Marks what `subject` says at the picture's own size.
class ShapeSegmenter final : public ForegroundSegmenter {
public:
    ShapeSegmenter(int w, int h, std::function<bool(int, int)> subject) : w_(w), h_(h), subject_(std::move(subject)) {}
    std::optional<ForegroundMap> foreground(const ImageRef& picture) const override {
        if (!picture) return std::nullopt;
        ForegroundMap map;
        map.width = map.bytesPerRow = w_;
        map.height = h_;
        map.data = maskOf(w_, h_, subject_);
        return map;
    }

private:
    int w_, h_;
    std::function<bool(int, int)> subject_;
};

constexpr int W = 400, H = 300;

struct Case {
    const char* name;
    std::function<Shade(int, int)> colour;
    std::function<bool(int, int)> kept;
    bool noSubjectApart;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        // A piece of a texture that fills the frame, kept where no edge of the picture runs: a detail
        // of fur, its outline drawn through the fur.
        {"DetailOfAFrameFillingTexture", fur, [](int x, int y) { return inDisc(x, y, 200, 150, 30); }, true},
        // A blob of a clearly different colour in a busy texture, kept along its outline: whether the
        // ground is busier than the blob says nothing about whether the blob is set apart.
        {"FlatBlobOfAnotherColourInATexture",
         [](int x, int y) { return inDisc(x, y, 200, 150, 30) ? Shade{40, 170, 60} : fur(x, y); },
         [](int x, int y) { return inDisc(x, y, 200, 150, 30); }, false},
        // A shaded red ball on noisy green grass, at a tenth and at a third of the picture.
        {"RedBallOnNoisyGreenSmall", [](int x, int y) { return inDisc(x, y, 150, 130, 70) ? shadedBall(x, y, 150, 130, 70) : grass(x, y); },
         [](int x, int y) { return inDisc(x, y, 150, 130, 70); }, false},
        {"RedBallOnNoisyGreenLarge", [](int x, int y) { return inDisc(x, y, 210, 150, 125) ? shadedBall(x, y, 210, 150, 125) : grass(x, y); },
         [](int x, int y) { return inDisc(x, y, 210, 150, 125); }, false},
        // The texture kept all round the frame and a hole of it left out: foliage kept, the subject in it lost.
        {"TextureKeptRoundTheFrame", fur, [](int x, int y) { return !inDisc(x, y, 200, 150, 90); }, true},
        // A band across a scene of one texture: a strip of a meadow.
        {"BandOfAUniformScene", fur, [](int, int y) { return y >= 100 && y < 190; }, true},
        // Scattered pieces of a texture, a few per cent of it.
        {"ScatteredPiecesOfATexture", fur,
         [](int x, int y) {
             return inDisc(x, y, 80, 80, 14) || inDisc(x, y, 300, 70, 14) || inDisc(x, y, 200, 220, 14) ||
                    inDisc(x, y, 60, 250, 14);
         },
         true},
        // A clear subject on a plain background.
        {"SubjectOnAPlainBackground",
         [](int x, int y) { return inDisc(x, y, 200, 150, 70) ? detailedRed(x, y) : Shade{200, 200, 200}; },
         [](int x, int y) { return inDisc(x, y, 200, 150, 70); }, false},
        // A small subject before a blurred background.
        {"SmallSubjectBeforeABlurredBackground",
         [](int x, int y) { return inDisc(x, y, 300, 100, 25) ? detailedRed(x, y) : blurred(x, y); },
         [](int x, int y) { return inDisc(x, y, 300, 100, 25); }, false},
        // A large subject touching three edges of the frame on a plain backdrop.
        {"LargeSubjectTouchingTheFrame",
         [](int x, int y) { return inDisc(x, y, 260, 200, 200) ? detailedRed(x, y) : Shade{20, 20, 25}; },
         [](int x, int y) { return inDisc(x, y, 260, 200, 200); }, false},
        // The sun and the house of a flat poster whose sky and hill are left out: no detail either side,
        // only the hill's outline.
        {"ShapesOfAFlatPoster",
         [](int x, int y) {
             if (inDisc(x, y, 320, 70, 40)) return Shade{250, 200, 40};
             if (x >= 80 && x < 160 && y >= 140 && y < 230) return Shade{60, 35, 30};
             return y < 180 + x / 10 ? Shade{120, 190, 235} : Shade{40, 140, 60};
         },
         [](int x, int y) { return inDisc(x, y, 320, 70, 40) || (x >= 80 && x < 160 && y >= 140 && y < 230); }, false},
        // A mask that keeps nothing sets no subject apart: kept as it is, it would remove the whole motif.
        {"NothingKept", fur, [](int, int) { return false; }, true},
        // One that keeps everything removes nothing, and needs no word.
        {"EverythingKept", fur, [](int, int) { return true; }, false},
    };
    return all;
}

class SubjectCertaintyRule : public ::testing::TestWithParam<Case> {};

TEST_P(SubjectCertaintyRule, FindsWhetherTheMaskSetsASubjectApart) {
    const Case& c = GetParam();
    const ImageRef pic = shadedPicture(W, H, c.colour);
    EXPECT_EQ(ForegroundMasker::setsNoSubjectApart(maskOf(W, H, c.kept), *pic), c.noSubjectApart);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SubjectCertaintyRule, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

size_t keptCount(const MaskBytes& m) { return size_t(std::count(m.begin(), m.end(), uint8_t(255))); }

}  // namespace

TEST(SubjectCertainty, ADetailOfAFrameFillingTextureIsUnsureAndTheWholePictureIsKept) {
    const auto blob = [](int x, int y) { return inDisc(x, y, 200, 150, 30); };
    const ImageRef pic = shadedPicture(W, H, fur);
    for (const bool illustrationMode : {false, true}) {
        SubjectMaskOptions options;
        options.illustrationMode = illustrationMode;
        const auto subject = ForegroundMasker::mask(pic, options, std::make_shared<ShapeSegmenter>(W, H, blob));
        ASSERT_TRUE(subject);
        EXPECT_TRUE(subject->unsure);
        EXPECT_EQ(keptCount(subject->mask), size_t(W) * H);
    }
}

TEST(SubjectCertainty, AClearSubjectOnAPlainBackgroundIsFoundAndSure) {
    const auto disc = [](int x, int y) { return inDisc(x, y, 200, 150, 70); };
    const ImageRef pic = shadedPicture(W, H, [&](int x, int y) { return disc(x, y) ? detailedRed(x, y) : Shade{200, 200, 200}; });
    const auto subject = ForegroundMasker::mask(pic, {}, std::make_shared<GrabCutSegmenter>());
    ASSERT_TRUE(subject);
    EXPECT_FALSE(subject->unsure);
    const MaskBytes truth = maskOf(W, H, disc);
    size_t wrong = 0;
    for (size_t i = 0; i < truth.size(); ++i) wrong += (subject->mask[i] != 0) != (truth[i] != 0);
    EXPECT_LT(double(wrong) / double(truth.size()), 0.02);
}

TEST(SubjectCertainty, MasksOfTheWrongLengthOrTinyPicturesAreNotJudged) {
    const ImageRef pic = shadedPicture(W, H, fur);
    EXPECT_FALSE(ForegroundMasker::setsNoSubjectApart(MaskBytes(10, 255), *pic));
    const ImageRef tiny = shadedPicture(12, 12, fur);
    EXPECT_FALSE(ForegroundMasker::setsNoSubjectApart(maskOf(12, 12, [](int x, int) { return x < 3; }), *tiny));
}

// Two calls at once with different illustration modes each get the mask of their own mode: the mode is a
// parameter of the call, not a setting of the process.
TEST(SubjectCertainty, TwoCallsWithDifferentIllustrationModesEachGetTheirOwn) {
    // A dark ring on white: only the illustration mode gives the enclosed hole to the subject.
    constexpr int side = 120;
    const auto ring = [](int x, int y) { return inDisc(x, y, 60, 60, 40) && !inDisc(x, y, 60, 60, 18); };
    const ImageRef pic = shadedPicture(side, side, [&](int x, int y) { return ring(x, y) ? Shade{40, 40, 160} : Shade{255, 255, 255}; });
    const auto seg = std::make_shared<ShapeSegmenter>(side, side, ring);
    for (int round = 0; round < 20; ++round) {
        std::optional<SubjectMask> plain, refined;
        std::thread a([&] { plain = ForegroundMasker::mask(pic, SubjectMaskOptions{false}, seg); });
        std::thread b([&] { refined = ForegroundMasker::mask(pic, SubjectMaskOptions{true}, seg); });
        a.join();
        b.join();
        ASSERT_TRUE(plain && refined);
        EXPECT_EQ(plain->mask[size_t(60 * side + 60)], 0) << "round " << round;
        EXPECT_EQ(refined->mask[size_t(60 * side + 60)], 255) << "round " << round;
    }
}

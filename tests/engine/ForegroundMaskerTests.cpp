#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <chrono>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/ForegroundMasker.h"

using namespace stencil;
using namespace stencil::testpics;

namespace {

// Returns a fixed byte map (255 where `subject(x, y)`) and counts its calls.
class FakeSegmenter : public ForegroundSegmenter {
public:
    FakeSegmenter(int w, int h, std::function<bool(int, int)> subject) : w_(w), h_(h), subject_(std::move(subject)) {}
    std::optional<ForegroundMap> foreground(const ImageRef&) const override {
        ++calls;
        if (!subject_) return std::nullopt;
        ForegroundMap m;
        m.width = w_;
        m.height = h_;
        m.bytesPerRow = w_;
        m.data.assign(size_t(w_) * size_t(h_), 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x)
                if (subject_(x, y)) m.data[size_t(y * w_ + x)] = 255;
        return m;
    }
    mutable std::atomic<int> calls{0};

private:
    int w_, h_;
    std::function<bool(int, int)> subject_;
};

// Masks without and with the illustration refinement.
const SubjectMaskOptions plainMode{false}, illustrationMode{true};

size_t count255(const MaskBytes& m) { return size_t(std::count(m.begin(), m.end(), uint8_t(255))); }

// A 20 × 20 picture whose left half (the fakes' subject) has colour `c` and whose right half is light
// grey: the fakes' outline lies on an edge of the picture, so the mask sets a subject apart.
ImageRef leftHalfPicture(RGB c) {
    return picture(20, 20, [c](int x, int) { return x < 10 ? c : RGB{220, 220, 220}; });
}

}  // namespace

TEST(ForegroundMasker, CachesByPictureIdentityAndMode) {
    auto seg = std::make_shared<FakeSegmenter>(20, 20, [](int x, int) { return x < 10; });
    auto pic = leftHalfPicture(RGB{1, 2, 3});
    auto first = ForegroundMasker::mask(pic, plainMode, seg);
    ASSERT_TRUE(first);
    EXPECT_EQ(count255(first->mask), 200u);
    EXPECT_FALSE(first->unsure);
    EXPECT_EQ(ForegroundMasker::mask(pic, plainMode, seg), first);
    EXPECT_EQ(seg->calls, 1);
    ForegroundMasker::mask(pic, illustrationMode, seg);
    EXPECT_EQ(seg->calls, 2);
    auto sameContent = leftHalfPicture(RGB{1, 2, 3});
    ForegroundMasker::mask(sameContent, illustrationMode, seg);
    EXPECT_EQ(seg->calls, 3);
}

TEST(ForegroundMasker, NoSubjectGivesNothingAndIsNotCached) {
    auto seg = std::make_shared<FakeSegmenter>(4, 4, nullptr);
    auto pic = leftHalfPicture(RGB{1, 2, 3});
    EXPECT_FALSE(ForegroundMasker::mask(pic, {}, seg));
    EXPECT_FALSE(ForegroundMasker::mask(pic, {}, seg));
    EXPECT_EQ(seg->calls, 2);
    EXPECT_FALSE(ForegroundMasker::mask(nullptr, {}, seg));
}

TEST(ForegroundMasker, MapThresholdsAndNearestSampling) {
    ForegroundMap bytes;
    bytes.width = 2;
    bytes.height = 1;
    bytes.bytesPerRow = 4;  // padded rows are allowed
    bytes.data = {127, 128, 0, 0};
    auto m = ForegroundMasker::maskFromForegroundMap(bytes, 4, 2);
    EXPECT_EQ(m, (MaskBytes{0, 0, 255, 255, 0, 0, 255, 255}));

    ForegroundMap floats;
    floats.width = 3;
    floats.height = 1;
    floats.bytesPerRow = 12;
    floats.format = ForegroundMap::Format::Float32;
    const float v[3] = {0.5f, 0.5001f, 1.0f};
    floats.data.resize(12);
    std::memcpy(floats.data.data(), v, 12);
    EXPECT_EQ(ForegroundMasker::maskFromForegroundMap(floats, 3, 1), (MaskBytes{0, 255, 255}));
    // Shrinking 3 → 2 columns: column x reads map column x × 3 ÷ 2 (0 and 1).
    EXPECT_EQ(ForegroundMasker::maskFromForegroundMap(floats, 2, 1), (MaskBytes{0, 255}));

    ForegroundMap broken = bytes;
    broken.data.resize(2);
    EXPECT_TRUE(ForegroundMasker::maskFromForegroundMap(broken, 4, 2).empty());
}

namespace {

// 40 × 40: white backdrop, a black frame (subject) from 5 to 34, inside it a hole of `holeW` × 6 pixels
// at (10, 10) in `holeColour` that the mask leaves as background (with `missing` pixels of it marked
// subject), the rest of the frame's inside subject.
struct HoleFixture {
    ImageRef pic;
    MaskBytes mask;
};
HoleFixture holeFixture(int holeW, int missing, RGB holeColour = RGB{255, 255, 255}) {
    HoleFixture f;
    auto inHole = [&](int x, int y) { return x >= 10 && x < 10 + holeW && y >= 10 && y < 16; };
    f.pic = picture(40, 40, [&](int x, int y) {
        const bool frame = x >= 5 && x < 35 && y >= 5 && y < 35;
        if (inHole(x, y)) return holeColour;
        return frame ? RGB{0, 0, 0} : RGB{255, 255, 255};
    });
    f.mask.assign(1600, 0);
    for (int y = 5; y < 35; ++y)
        for (int x = 5; x < 35; ++x) f.mask[size_t(y * 40 + x)] = 255;
    int left = missing;
    for (int y = 10; y < 16; ++y)
        for (int x = 10; x < 10 + holeW; ++x) {
            f.mask[size_t(y * 40 + x)] = left > 0 ? 255 : 0;
            if (left > 0) --left;
        }
    return f;
}

}  // namespace

TEST(ForegroundMaskerRefinement, EnclosedHoleOfSixtyPixelsIsFilledFiftyNineIsNot) {
    const auto sixty = holeFixture(10, 0);
    const auto refined = ForegroundMasker::refineIllustrationMask(sixty.mask, *sixty.pic);
    EXPECT_EQ(count255(refined), 900u);  // the whole frame

    const auto fiftyNine = holeFixture(10, 1);
    const auto kept = ForegroundMasker::refineIllustrationMask(fiftyNine.mask, *fiftyNine.pic);
    EXPECT_EQ(kept, fiftyNine.mask);
}

TEST(ForegroundMaskerRefinement, HoleTouchingTheBackdropNeedsStrongEdges) {
    // Open the frame's left side next to the hole so the hole meets the white backdrop region.
    auto makeOpen = [](RGB holeColour) {
        auto f = holeFixture(10, 0, holeColour);
        std::vector<uint8_t> bytes(1600 * 4);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                RGB c = rgbAt(*f.pic, x, y);
                if (y >= 10 && y < 16 && x >= 5 && x < 10) {
                    c = RGB{255, 255, 255};
                    f.mask[size_t(y * 40 + x)] = 0;
                }
                std::memcpy(bytes.data() + (y * 40 + x) * 4, c.data(), 3);
                bytes[size_t((y * 40 + x) * 4 + 3)] = 255;
            }
        f.pic = Image::make(40, 40, PixelLayout::RGBAPremultipliedLast, bytes);
        return f;
    };
    // Grey 150 differs by 105 from white: strong edges, filled (the white channel joins the backdrop).
    auto strong = makeOpen(RGB{150, 150, 150});
    auto r1 = ForegroundMasker::refineIllustrationMask(strong.mask, *strong.pic);
    EXPECT_EQ(r1[size_t(12 * 40 + 12)], 255);
    EXPECT_EQ(r1[size_t(12 * 40 + 7)], 0);  // the white channel stays backdrop
    // Light grey 215 differs by 40: near the backdrop but not similar, weak edges, not filled.
    auto weak = makeOpen(RGB{215, 215, 215});
    auto r2 = ForegroundMasker::refineIllustrationMask(weak.mask, *weak.pic);
    EXPECT_EQ(r2, weak.mask);
}

TEST(ForegroundMaskerRefinement, UnusableInputIsReturnedUnchanged) {
    // Smaller than 9 × 9.
    auto small = uniform(8, 20, RGB{255, 255, 255});
    MaskBytes m(160, 0);
    EXPECT_EQ(ForegroundMasker::refineIllustrationMask(m, *small), m);
    // Wrong mask length.
    const auto f = holeFixture(10, 0);
    MaskBytes shorter(f.mask.begin(), f.mask.end() - 1);
    EXPECT_EQ(ForegroundMasker::refineIllustrationMask(shorter, *f.pic), shorter);
    // A "photograph": background pixels of noisy colours, so less than 60 % form a plain backdrop.
    auto photo = picture(40, 40, [](int x, int y) {
        if (x >= 5 && x < 35 && y >= 5 && y < 35 && !(x >= 10 && x < 20 && y >= 10 && y < 16)) return RGB{0, 0, 0};
        return RGB{uint8_t((x * 97 + y * 31) % 256), uint8_t((x * 13 + y * 71) % 256), uint8_t((x * y) % 256)};
    });
    EXPECT_EQ(ForegroundMasker::refineIllustrationMask(f.mask, *photo), f.mask);
    // Too little background on the border: subject everywhere but two border pixels.
    MaskBytes full(1600, 255);
    full[0] = full[1] = 0;
    EXPECT_EQ(ForegroundMasker::refineIllustrationMask(full, *f.pic), full);
}

namespace {

// 60 × 60: a black frame (subject) from 5 to 34 around a white hole of 10 × 6 pixels at (10, 10) that the
// mask leaves as background; around the frame a backdrop, white or transparent. The bottom `bandRows`
// rows are background of another colour: red along the border, `bandInside` within. A white island of
// 10 × 6 background pixels may stand on the backdrop at (40, 10). 2760 pixels are background.
struct BackdropShareCase {
    const char* name;
    PixelLayout layout;
    int bandRows;
    RGB bandInside;
    bool transparentBackdrop;
    bool island;
    bool holesGivenBack;
};

struct BackdropSharePicture {
    ImageRef pic;
    MaskBytes mask;
};

bool backdropShareInHole(int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 16; }
bool backdropShareOnIsland(int x, int y) { return x >= 40 && x < 50 && y >= 10 && y < 16; }

BackdropSharePicture backdropSharePicture(const BackdropShareCase& c) {
    constexpr int side = 60;
    BackdropSharePicture f;
    f.mask.assign(size_t(side * side), 0);
    std::vector<uint8_t> bytes(size_t(side * side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool frame = x >= 5 && x < 35 && y >= 5 && y < 35 && !backdropShareInHole(x, y);
            RGB colour{255, 255, 255};
            uint8_t alpha = 255;
            if (frame) {
                colour = {0, 0, 0};
                f.mask[size_t(y * side + x)] = 255;
            } else if (y >= side - c.bandRows) {
                const bool border = x == 0 || x == side - 1 || y == side - 1;
                colour = border ? RGB{255, 0, 0} : c.bandInside;
            } else if (c.transparentBackdrop && !backdropShareInHole(x, y) &&
                       !(c.island && backdropShareOnIsland(x, y))) {
                colour = {0, 0, 0};
                alpha = 0;
            }
            uint8_t* p = bytes.data() + size_t(y * side + x) * 4;
            const bool bgra = c.layout == PixelLayout::BGRAPremultipliedFirst;
            p[0] = colour[bgra ? 2 : 0];
            p[1] = colour[1];
            p[2] = colour[bgra ? 0 : 2];
            p[3] = alpha;
        }
    f.pic = Image::make(side, side, c.layout, std::move(bytes));
    return f;
}

}  // namespace

TEST(ForegroundMaskerRefinement, HolesAreGivenBackOnlyWhenSixtyPercentOfTheBackgroundIsBackdrop) {
    const RGB nearGrey{215, 215, 215};  // near the white backdrop but not similar to it: never flooded
    const RGB red{255, 0, 0};           // far from it
    const BackdropShareCase cases[] = {
        // 2700 − 60 × band backdrop pixels of 2760 background pixels: 17 rows leave 60.9 %, 18 rows 58.7 %.
        {"far band, 60.9 % backdrop", PixelLayout::BGRAPremultipliedFirst, 17, red, false, false, true},
        {"far band, 58.7 % backdrop", PixelLayout::BGRAPremultipliedFirst, 18, red, false, false, false},
        {"near band, 60.9 % backdrop", PixelLayout::RGBAPremultipliedLast, 17, nearGrey, false, false, true},
        {"near band, 58.7 % backdrop", PixelLayout::RGBAPremultipliedLast, 18, nearGrey, false, false, false},
        {"far band, 47.8 % backdrop", PixelLayout::RGBAPremultipliedLast, 24, red, false, false, false},
        // A transparent backdrop reads black, so a white island on it stands out and is given back.
        {"transparent backdrop, engine layout", PixelLayout::BGRAPremultipliedFirst, 0, red, true, true, true},
        {"transparent backdrop, straight alpha", PixelLayout::RGBAStraightLast, 0, red, true, true, true},
    };
    for (const BackdropShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const BackdropSharePicture f = backdropSharePicture(c);
        ASSERT_TRUE(f.pic);
        MaskBytes expected = f.mask;
        if (c.holesGivenBack)
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 60; ++x)
                    if (backdropShareInHole(x, y) || (c.island && backdropShareOnIsland(x, y)))
                        expected[size_t(y * 60 + x)] = 255;
        EXPECT_EQ(ForegroundMasker::refineIllustrationMask(f.mask, *f.pic), expected);
    }
}

TEST(ForegroundMaskerAdjust, GrowAndShrinkBySquare) {
    MaskBytes dot(100 * 100, 0);
    dot[size_t(50 * 100 + 50)] = 255;
    EXPECT_EQ(ForegroundMasker::adjust(dot, 100, 100, 0), dot);
    EXPECT_EQ(count255(ForegroundMasker::adjust(dot, 100, 100, -1)), 0u);
    EXPECT_EQ(count255(ForegroundMasker::adjust(dot, 100, 100, 2)), 25u);
    EXPECT_EQ(count255(ForegroundMasker::adjust(dot, 100, 100, 100)), 81u * 81u);  // limited to 40
    EXPECT_EQ(count255(ForegroundMasker::adjust(dot, 100, 100, std::numeric_limits<int>::min())), 0u);

    MaskBytes square(10 * 10, 0);
    for (int y = 4; y < 7; ++y)
        for (int x = 4; x < 7; ++x) square[size_t(y * 10 + x)] = 255;
    auto shrunk = ForegroundMasker::adjust(square, 10, 10, -1);
    EXPECT_EQ(count255(shrunk), 1u);
    EXPECT_EQ(shrunk[55], 255);

    MaskBytes shortMask(99, 255);
    EXPECT_EQ(ForegroundMasker::adjust(shortMask, 10, 10, 3), shortMask);
    MaskBytes longer(105, 0);
    EXPECT_EQ(ForegroundMasker::adjust(longer, 10, 10, 1).size(), 100u);
}

TEST(PaintStrokes, DiscCentredOutsidePaintsAsUnclamped) {
    // Radius larger than width + height but not reaching every corner: the whole disc counts.
    const std::vector<MaskStroke> strokes = {
        {-30, 10, 45, true}, {10, -70, 75, true}, {-1000, 10, 1005, true}, {25, 25, 40, true}};
    for (const MaskStroke& s : strokes) {
        MaskBytes m(20 * 20, 0);
        StencilAnalysis::paintStrokes(m, 20, 20, {s});
        const auto cx = int64_t(std::round(s.x)), cy = int64_t(std::round(s.y)), r = int64_t(std::round(s.r));
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 20; ++x) {
                const bool inDisc = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
                EXPECT_EQ(m[size_t(y * 20 + x)], inDisc ? 255 : 0) << s.x << "," << s.y << " at " << x << "," << y;
            }
        }
    }
    MaskBytes m(20 * 20, 0);
    StencilAnalysis::paintStrokes(m, 20, 20, {{-30, 10, 45, true}});
    for (int x = 0; x <= 15; ++x) EXPECT_EQ(m[size_t(10 * 20 + x)], 255) << x;
    EXPECT_EQ(m[size_t(10 * 20 + 16)], 0);
}

TEST(PaintStrokes, DiscSizesClippingAndBadInput) {
    struct Case {
        const char* name;
        MaskStroke stroke;
        size_t painted;
    };
    const std::vector<Case> cases = {
        {"radius 0.4 is a plus sign", {10, 10, 0.4, true}, 5},
        {"radius 1.5 rounds to 2", {10, 10, 1.5, true}, 13},
        {"centre rounds half away from zero", {9.5, 9.5, 1, true}, 5},
        {"corner keeps the quarter inside", {0, 0, 2, true}, 6},
        {"centre outside paints the part inside", {-1, 5, 2, true}, 4},
        {"far outside paints nothing", {-100, 5, 2, true}, 0},
        {"non-finite stroke is skipped", {NAN, 5, 2, true}, 0},
        {"infinite radius is skipped", {5, 5, INFINITY, true}, 0},
        {"radius beyond the picture covers everything", {5, 5, 1e12, true}, 400},
        {"huge centre and radius stay bounded", {1e300, -1e300, 1e300, true}, 0},
    };
    for (const auto& c : cases) {
        MaskBytes m(20 * 20, 0);
        StencilAnalysis::paintStrokes(m, 20, 20, {c.stroke});
        EXPECT_EQ(count255(m), c.painted) << c.name;
    }
    // The plus sign lies where expected; a later removing stroke paints over an earlier one.
    MaskBytes m(20 * 20, 0);
    StencilAnalysis::paintStrokes(m, 20, 20, {{10, 10, 3, true}, {10, 10, 0.4, false}});
    EXPECT_EQ(m[size_t(10 * 20 + 10)], 0);
    EXPECT_EQ(m[size_t(10 * 20 + 11)], 0);
    EXPECT_EQ(m[size_t(11 * 20 + 11)], 255);
    // A mask of the wrong length is left alone.
    MaskBytes wrong(399, 0);
    StencilAnalysis::paintStrokes(wrong, 20, 20, {{10, 10, 3, true}});
    EXPECT_EQ(count255(wrong), 0u);
}

TEST(ForegroundMaskerFill, BackgroundBecomesTheColour) {
    auto pic = picture(4, 2, [](int x, int) { return RGB{uint8_t(x * 10), 50, 60}; });
    EXPECT_EQ(ForegroundMasker::fillBackground(pic, MaskBytes(7, 255), 1, 2, 3), nullptr);
    auto same = ForegroundMasker::fillBackground(pic, MaskBytes(8, 255), 1, 2, 3);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->layout(), PixelLayout::BGRAPremultipliedFirst);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(rgbAt(*same, x, 1), rgbAt(*pic, x, 1));
    MaskBytes half{0, 255, 255, 255, 255, 255, 255, 0};
    auto filled = ForegroundMasker::fillBackground(pic, half, 1, 2, 300);
    ASSERT_TRUE(filled);
    EXPECT_EQ(rgbAt(*filled, 0, 0), (RGB{1, 2, 255}));
    EXPECT_EQ(rgbAt(*filled, 3, 1), (RGB{1, 2, 255}));
    EXPECT_EQ(rgbAt(*filled, 1, 0), (RGB{10, 50, 60}));
}

TEST(ForegroundMaskerColorShare, Shares) {
    auto pic = picture(10, 10, [](int x, int) { return x < 3 ? RGB{200, 0, 0} : RGB{0, 0, 0}; });
    EXPECT_DOUBLE_EQ(ForegroundMasker::colorShare(pic, 0, 255, 0, 10), 0.0);
    EXPECT_DOUBLE_EQ(ForegroundMasker::colorShare(pic, 200, 0, 0, 0), 0.3);
    EXPECT_DOUBLE_EQ(ForegroundMasker::colorShare(uniform(5, 5, RGB{9, 9, 9}), 9, 9, 9, 0), 1.0);
    EXPECT_DOUBLE_EQ(ForegroundMasker::colorShare(nullptr, 9, 9, 9, 0), 0.0);
}

TEST(GrabCutSegmenter, FindsALogoOnWhiteAndNothingInAUniformPicture) {
    GrabCutSegmenter seg;
    auto logo = picture(120, 80, [](int x, int y) {
        const double dx = x - 60, dy = y - 40;
        return dx * dx + dy * dy < 25 * 25 ? RGB{200, 30, 30} : RGB{255, 255, 255};
    });
    auto map = seg.foreground(logo);
    ASSERT_TRUE(map);
    ASSERT_TRUE(map->isValid());
    EXPECT_TRUE(map->isForeground(60, 40));
    EXPECT_FALSE(map->isForeground(2, 2));
    EXPECT_FALSE(map->isForeground(110, 70));
    // Repeatable: the same picture gives the same map.
    auto again = seg.foreground(logo);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->data, map->data);
    EXPECT_FALSE(seg.foreground(uniform(64, 64, RGB{90, 90, 90})));
    EXPECT_FALSE(seg.foreground(uniform(6, 6, RGB{0, 0, 0})));
    EXPECT_FALSE(seg.foreground(nullptr));
}

TEST(ForegroundMasker, GrabCutMaskOfARingOnWhiteGetsItsHoleBackInIllustrationMode) {
    // A thick dark ring on white: the refinement gives the enclosed white hole to the subject. (What the
    // segmentation alone makes of a hole in two flat colours is left open: grabCut's colour models of a
    // single flat colour have no spread, and the hole may go either way.)
    auto ring = picture(120, 120, [](int x, int y) {
        const double dx = x + 0.5 - 60, dy = y + 0.5 - 60, d2 = dx * dx + dy * dy;
        return d2 <= 40.0 * 40 && d2 >= 18.0 * 18 ? RGB{40, 40, 160} : RGB{255, 255, 255};
    });
    auto seg = std::make_shared<GrabCutSegmenter>();
    auto plain = ForegroundMasker::mask(ring, plainMode, seg);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->mask.size(), 120u * 120u);
    EXPECT_EQ(plain->mask[size_t(60 * 120 + 30)], 255);  // on the ring
    EXPECT_EQ(plain->mask[size_t(2 * 120 + 2)], 0);      // corner
    auto refined = ForegroundMasker::mask(ring, illustrationMode, seg);
    ASSERT_TRUE(refined);
    EXPECT_EQ(refined->mask[size_t(60 * 120 + 60)], 255);  // the hole's centre
    EXPECT_EQ(refined->mask[size_t(2 * 120 + 2)], 0);
}

namespace {

// A work-size photo with a known subject: a quadrilateral in textured blues on a textured backdrop of
// greens and browns, its rim anti-aliased (4 × 4 samples per pixel), in the engine's BGRA layout.
// Edge AB is a long shallow diagonal, edge DA a steep one.
struct SubjectPhoto {
    static constexpr int W = 1600, H = 1000;
    static constexpr double ax = 400, ay = 180, bx = 1220, by = 420, cx = 1120, cy = 850, dx = 300, dy = 700;
    ImageRef picture;
    MaskBytes truth;  // 255 where the pixel centre lies inside the subject
};

// Inside the quadrilateral A B C D (clockwise on screen).
bool insideSubject(double x, double y) {
    const double px[4] = {SubjectPhoto::ax, SubjectPhoto::bx, SubjectPhoto::cx, SubjectPhoto::dx};
    const double py[4] = {SubjectPhoto::ay, SubjectPhoto::by, SubjectPhoto::cy, SubjectPhoto::dy};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if ((px[j] - px[i]) * (y - py[i]) - (py[j] - py[i]) * (x - px[i]) < 0) return false;
    }
    return true;
}

const SubjectPhoto& subjectPhoto() {
    static const SubjectPhoto photo = [] {
        SubjectPhoto s;
        const int W = SubjectPhoto::W, H = SubjectPhoto::H;
        std::vector<uint8_t> bgra(size_t(W) * size_t(H) * 4);
        s.truth.assign(size_t(W) * size_t(H), 0);
        uint32_t noise = 12345;
        auto jitter = [&noise](int spread) {
            noise = noise * 1664525u + 1013904223u;
            return int(noise >> 24) % (2 * spread + 1) - spread;
        };
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int covered = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) covered += insideSubject(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
                const double cover = covered / 16.0;
                if (insideSubject(x + 0.5, y + 0.5)) s.truth[size_t(y) * size_t(W) + size_t(x)] = 255;
                // Backdrop: leafy greens and browns in blotches and fine grain.
                const double blotch = std::sin(x / 23.0) * std::cos(y / 31.0) + 0.5 * std::sin((x + 2 * y) / 57.0);
                const double back[3] = {95 + 30 * blotch + jitter(22), 120 + 25 * blotch + jitter(22),
                                        60 + 15 * blotch + jitter(18)};
                // Subject: blues with stripes and grain.
                const double stripe = std::sin((x - y) / 9.0);
                const double front[3] = {60 + 15 * stripe + jitter(15), 75 + 15 * stripe + jitter(15),
                                         185 + 25 * stripe + jitter(15)};
                uint8_t* p = bgra.data() + (size_t(y) * size_t(W) + size_t(x)) * 4;
                for (int c = 0; c < 3; ++c)
                    p[2 - c] = uint8_t(std::clamp(std::lround(cover * front[c] + (1 - cover) * back[c]), 0l, 255l));
                p[3] = 255;
            }
        s.picture = Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, std::move(bgra));
        return s;
    }();
    return photo;
}

double intersectionOverUnion(const MaskBytes& a, const MaskBytes& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / double(either) : 0;
}

// The largest distance, in pixels, between where the mask's outline crosses each column (or row) and
// the straight subject edge from (x0, y0) to (x1, y1), over the middle four fifths of the edge. The
// subject lies on the side the mask's first row (or column) past the edge belongs to.
int widestStep(const MaskBytes& mask, double x0, double y0, double x1, double y1) {
    const int W = SubjectPhoto::W;
    const bool byColumn = std::abs(x1 - x0) >= std::abs(y1 - y0);
    int worst = 0;
    const double from = byColumn ? std::min(x0, x1) : std::min(y0, y1);
    const double to = byColumn ? std::max(x0, x1) : std::max(y0, y1);
    const double span = to - from;
    for (int t = int(from + span / 10); t < int(to - span / 10); ++t) {
        // The edge's crossing of this column (row) at the pixel centre, and the first pixel beyond it.
        const double c = t + 0.5;
        const double along = byColumn ? y0 + (y1 - y0) * (c - x0) / (x1 - x0) : x0 + (x1 - x0) * (c - y0) / (y1 - y0);
        const int ideal = int(std::ceil(along - 0.5));
        auto at = [&](int s) {
            return byColumn ? mask[size_t(s) * size_t(W) + size_t(t)] : mask[size_t(t) * size_t(W) + size_t(s)];
        };
        // The subject side is the one the truth marks just past the edge; find where the mask switches.
        const bool subjectAfter = byColumn ? insideSubject(c, ideal + 0.5) : insideSubject(ideal + 0.5, c);
        int found = ideal + 12;
        for (int s = ideal - 12; s <= ideal + 12; ++s)
            if ((at(s) != 0) == subjectAfter && (at(s - 1) != 0) != subjectAfter) {
                if (std::abs(s - ideal) < std::abs(found - ideal)) found = s;
            }
        worst = std::max(worst, std::abs(found - ideal));
    }
    return worst;
}

}  // namespace

TEST(ForegroundMaskerEdges, TheEnlargedMaskFollowsTheSubjectsEdgesWithoutSteps) {
    const SubjectPhoto& photo = subjectPhoto();
    const auto segmenter = std::make_shared<GrabCutSegmenter>();
    const auto map = segmenter->foreground(photo.picture);
    ASSERT_TRUE(map);
    ASSERT_LT(map->width, SubjectPhoto::W) << "the segmentation runs on a reduced picture";

    // Sampled up pixel by pixel the outline shows the reduction's steps; the test must be able to see them.
    const MaskBytes nearest = ForegroundMasker::maskFromForegroundMap(*map, SubjectPhoto::W, SubjectPhoto::H);
    EXPECT_GT(widestStep(nearest, SubjectPhoto::ax, SubjectPhoto::ay, SubjectPhoto::bx, SubjectPhoto::by), 1);

    const auto subject = ForegroundMasker::mask(photo.picture, plainMode, segmenter);
    ASSERT_TRUE(subject);
    const MaskBytes* mask = &subject->mask;
    ASSERT_EQ(mask->size(), photo.truth.size());
    EXPECT_GE(intersectionOverUnion(*mask, photo.truth), 0.95);
    const double edges[2][4] = {{SubjectPhoto::ax, SubjectPhoto::ay, SubjectPhoto::bx, SubjectPhoto::by},
                                {SubjectPhoto::dx, SubjectPhoto::dy, SubjectPhoto::ax, SubjectPhoto::ay}};
    for (const auto& e : edges)
        EXPECT_LE(widestStep(*mask, e[0], e[1], e[2], e[3]), 1) << "edge from (" << e[0] << ", " << e[1] << ")";
}

namespace {

// Holds each search until released or cancelled (at most 30 s), then marks the left half as the subject.
class GateSegmenter : public ForegroundSegmenter {
public:
    std::optional<ForegroundMap> foreground(const ImageRef& picture) const override {
        return foreground(picture, CancellationToken());
    }
    std::optional<ForegroundMap> foreground(const ImageRef&, const CancellationToken& cancel) const override {
        ++calls;
        for (int waited = 0; !open.load() && !cancel.isCancelled() && waited < 30000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (cancel.isCancelled()) return std::nullopt;
        ForegroundMap m;
        m.width = m.height = m.bytesPerRow = 20;
        m.data.assign(400, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x) m.data[size_t(y * 20 + x)] = 255;
        return m;
    }
    mutable std::atomic<int> calls{0};
    std::atomic<bool> open{false};
};

bool waitUntil(const std::function<bool()>& condition) {
    for (int waited = 0; waited < 20000; ++waited) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

// A second caller of mask() on a thread of its own, which the test can see waiting: once it has entered
// mask() while the first computation is held, the only place it sleeps is the wait for that computation
// (the cache's lock is free meanwhile). Without this a caller started just before the first computation is
// let go may arrive after it has ended and take the cached mask, and the wait would go untested.
class SecondCaller {
public:
    explicit SecondCaller(std::function<void()> call)
        : thread_([this, call = std::move(call)] {
              tid_ = pid_t(::syscall(SYS_gettid));
              entering_ = true;
              call();
          }) {}
    ~SecondCaller() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // Waits (at most 20 s) until the caller sleeps inside mask().
    bool waitsForTheFirst() const {
        return waitUntil([&] { return entering_.load() && stateOf(tid_.load()) == 'S'; });
    }

private:
    // The scheduler's state of one of our threads: 'R' running, 'S' asleep, ...; '?' when unknown.
    static char stateOf(pid_t tid) {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');  // the name in parentheses may hold spaces
        return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
    }

    std::atomic<pid_t> tid_{0};
    std::atomic<bool> entering_{false};
    std::thread thread_;
};

}  // namespace

TEST(ForegroundMasker, ASecondCallerWaitsForTheMaskBeingComputedInsteadOfComputingItAgain) {
    auto seg = std::make_shared<GateSegmenter>();
    auto pic = leftHalfPicture(RGB{1, 2, 3});
    std::optional<SubjectMask> first, second;
    std::thread a([&] { first = ForegroundMasker::mask(pic, plainMode, seg); });
    ASSERT_TRUE(waitUntil([&] { return seg->calls.load() == 1; }));
    SecondCaller b([&] { second = ForegroundMasker::mask(pic, plainMode, seg); });
    const bool waited = b.waitsForTheFirst();
    seg->open = true;
    a.join();
    b.join();
    ASSERT_TRUE(waited) << "the second caller never waited";
    EXPECT_EQ(seg->calls.load(), 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(count255(first->mask), 200u);
    EXPECT_EQ(*second, *first);
}

TEST(ForegroundMasker, ACancelledComputationGivesNothingCachesNothingAndLeavesTheWaiterToCompute) {
    auto seg = std::make_shared<GateSegmenter>();
    auto pic = leftHalfPicture(RGB{4, 5, 6});
    CancellationSource source;
    std::optional<SubjectMask> cancelled = SubjectMask{MaskBytes{1}}, waiter;
    std::thread a([&] { cancelled = ForegroundMasker::mask(pic, plainMode, seg, source.token()); });
    ASSERT_TRUE(waitUntil([&] { return seg->calls.load() == 1; }));
    SecondCaller b([&] { waiter = ForegroundMasker::mask(pic, plainMode, seg); });
    const bool waited = b.waitsForTheFirst();
    source.cancel();
    a.join();
    EXPECT_TRUE(waited) << "the second caller never waited";
    EXPECT_FALSE(cancelled);
    ASSERT_TRUE(waitUntil([&] { return seg->calls.load() == 2; })) << "the waiter computes the mask itself";
    seg->open = true;
    b.join();
    ASSERT_TRUE(waiter);
    EXPECT_EQ(count255(waiter->mask), 200u);
    EXPECT_EQ(seg->calls.load(), 2);
    // A caller already cancelled gives nothing at once.
    EXPECT_FALSE(ForegroundMasker::mask(uniform(20, 20, RGB{7, 8, 9}), plainMode, seg, source.token()));
}

TEST(ForegroundMaskerEdges, WhereThePictureShowsNoEdgeTheEnlargedMapKeepsItsShape) {
    // A coarse 4 × 4 map with its middle cells as the subject, on a flat picture ten times its size: the
    // window spans half the picture, yet the middle stays subject and the border background.
    ForegroundMap map;
    map.width = map.height = map.bytesPerRow = 4;
    map.data.assign(16, 0);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x) map.data[size_t(y * 4 + x)] = 255;
    const MaskBytes m = ForegroundMasker::maskFromMap(map, uniform(40, 40, RGB{120, 120, 120}));
    ASSERT_EQ(m.size(), 1600u);
    for (int i : {16, 20, 23}) EXPECT_EQ(m[size_t(20 * 40 + i)], 255) << i;
    for (int i : {0, 4, 36, 39}) EXPECT_EQ(m[size_t(20 * 40 + i)], 0) << i;
    EXPECT_EQ(m[0], 0);
}

TEST(ForegroundMasker, AComputationThatRunsOutOfMemoryLeavesTheWaiterToCompute) {
    // The first search waits until opened, then fails as an allocation would; later searches find the left half.
    class FailingOnceSegmenter : public ForegroundSegmenter {
    public:
        std::optional<ForegroundMap> foreground(const ImageRef& picture) const override {
            return foreground(picture, CancellationToken());
        }
        std::optional<ForegroundMap> foreground(const ImageRef& picture, const CancellationToken& cancel) const override {
            if (++calls == 1) {
                for (int waited = 0; !open.load() && waited < 30000; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                throw std::bad_alloc();
            }
            return gate.foreground(picture, cancel);
        }
        GateSegmenter gate;
        mutable std::atomic<int> calls{0};
        std::atomic<bool> open{false};
    };
    auto seg = std::make_shared<FailingOnceSegmenter>();
    seg->gate.open = true;
    auto pic = leftHalfPicture(RGB{10, 11, 12});
    bool threw = false;
    std::thread a([&] {
        try {
            ForegroundMasker::mask(pic, plainMode, seg);
        } catch (const std::bad_alloc&) {
            threw = true;
        }
    });
    ASSERT_TRUE(waitUntil([&] { return seg->calls.load() == 1; }));
    CancellationSource giveUp;  // only so that a waiter left waiting ends the test instead of hanging it
    std::optional<SubjectMask> waiter;
    SecondCaller b([&] { waiter = ForegroundMasker::mask(pic, plainMode, seg, giveUp.token()); });
    const bool waited = b.waitsForTheFirst();
    seg->open = true;
    a.join();
    EXPECT_TRUE(waited) << "the second caller never waited";
    const bool computedAgain = waitUntil([&] { return seg->calls.load() == 2; });
    if (!computedAgain) giveUp.cancel();
    b.join();
    EXPECT_TRUE(threw);
    EXPECT_TRUE(computedAgain) << "the waiter was left waiting for a computation that had ended";
    ASSERT_TRUE(waiter);
    EXPECT_EQ(count255(waiter->mask), 200u);
}

TEST(GrabCutSegmenter, ReducesTransparentPartsAsWhite) {
    // A picture in the engine's own layout (premultiplied blue, green, red, alpha) whose left half fades out,
    // against the same picture laid over white by hand in another layout: the reduced pictures agree to
    // rounding.
    const int W = 700, H = 420;
    std::vector<uint8_t> premultiplied(size_t(W) * size_t(H) * 4), overWhite(size_t(W) * size_t(H) * 4);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = (size_t(y) * size_t(W) + size_t(x)) * 4;
            const int alpha = x < W / 2 ? 255 * x / (W / 2) : 255;
            const int blue = (x * 7 + y * 3) % 256, green = (y * 5) % 256, red = (x * 11) % 256;
            const int pb = blue * alpha / 255, pg = green * alpha / 255, pr = red * alpha / 255;
            premultiplied[i] = uint8_t(pb);
            premultiplied[i + 1] = uint8_t(pg);
            premultiplied[i + 2] = uint8_t(pr);
            premultiplied[i + 3] = uint8_t(alpha);
            overWhite[i] = uint8_t(pr + 255 - alpha);
            overWhite[i + 1] = uint8_t(pg + 255 - alpha);
            overWhite[i + 2] = uint8_t(pb + 255 - alpha);
            overWhite[i + 3] = 255;
        }
    const GrabCutSegmenter seg;
    const auto own = seg.reduce(Image::make(W, H, PixelLayout::BGRAPremultipliedFirst, premultiplied));
    const auto drawn = seg.reduce(Image::make(W, H, PixelLayout::RGBNoneSkipLast, overWhite));
    ASSERT_TRUE(own && drawn);
    ASSERT_EQ(own->width, drawn->width);
    ASSERT_EQ(own->detailWidth, drawn->detailWidth);
    ASSERT_EQ(own->bgr.size(), drawn->bgr.size());
    ASSERT_EQ(own->detail.size(), drawn->detail.size());
    int worst = 0;
    for (size_t i = 0; i < own->bgr.size(); ++i) worst = std::max(worst, std::abs(int(own->bgr[i]) - int(drawn->bgr[i])));
    for (size_t i = 0; i < own->detail.size(); ++i)
        worst = std::max(worst, std::abs(int(own->detail[i]) - int(drawn->detail[i])));
    EXPECT_LE(worst, 2);
    // The transparent left edge reads as white, not black.
    EXPECT_GE(own->bgr[0], 250);
    EXPECT_GE(own->bgr[2], 250);
}

// The segmentation works on a size that follows the picture's, so that on a small picture the mask costs
// no more than the separation: 0.3 of the longer side, at least 96 and at most 256 pixels.
TEST(GrabCutSegmenter, ReducesASmallPictureInProportionToItsSize) {
    const GrabCutSegmenter seg;
    struct Size {
        int width, height, reducedWidth, reducedHeight;
    };
    for (const Size s : {Size{320, 200, 96, 60}, Size{640, 400, 192, 120}, Size{1600, 1000, 256, 160},
                         Size{90, 60, 90, 60}}) {
        const auto reduced = seg.reduce(uniform(s.width, s.height, RGB{90, 120, 150}));
        ASSERT_TRUE(reduced) << s.width;
        EXPECT_EQ(reduced->width, s.reducedWidth) << s.width;
        EXPECT_EQ(reduced->height, s.reducedHeight) << s.width;
    }
}

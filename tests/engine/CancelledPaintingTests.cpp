// The brushes stop at a cancelled token: painting cancelled before it begins leaves its input as it was,
// and painting that would run for minutes or hours ends soon after its token fires mid-stroke.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ImageEditing.h"

using namespace stencil;

namespace {

const RGBTriple kPaintRed{255, 0, 0};

// A brush going back and forth `count` times across the picture at half its height (as fractions).
std::vector<double> backAndForth(size_t count) {
    std::vector<double> points;
    points.reserve(2 * count);
    for (size_t i = 0; i < count; ++i) {
        points.push_back(i % 2 == 0 ? 0.0 : 1.0);
        points.push_back(0.5);
    }
    return points;
}

AreaEdit brushEdit(std::vector<double> points, double radius) {
    return AreaEdit(0.5, 0.5, 0, 0, std::vector<int64_t>{255, 0, 0}, std::string("brush"), std::move(points), radius);
}

ImageRef whitePicture(int side) {
    return Image::make(side, side, PixelLayout::RGBAPremultipliedLast,
                       std::vector<uint8_t>(size_t(side) * side * 4, 255));
}

}  // namespace

TEST(CancelledPainting, CancelledBeforehandLeavesTheInputAsItWas) {
    CancellationSource cancelled;
    cancelled.cancel();
    const CancellationToken live;

    const auto painted = [](const MaskBytes& m) { return std::count(m.begin(), m.end(), uint8_t(255)); };
    MaskBytes mask(20 * 20, 0);
    StencilAnalysis::paintStrokes(mask, 20, 20, {{10, 10, 3, true}}, cancelled.token());
    EXPECT_EQ(painted(mask), 0);
    StencilAnalysis::paintStrokes(mask, 20, 20, {{10, 10, 3, true}}, live);
    EXPECT_GT(painted(mask), 0);

    const EditImage white(20, 20, std::vector<uint8_t>(20 * 20 * 4, 255));
    EXPECT_EQ(ImageEditing::paintStroke(white, {{5, 5}, {15, 15}}, 3, kPaintRed, std::nullopt, cancelled.token()).rgba,
              white.rgba);
    EXPECT_EQ(ImageEditing::paintStroke(white, {{5, 5}, {15, 15}}, 3, kPaintRed, 10.0, cancelled.token()).rgba, white.rgba);
    EXPECT_NE(ImageEditing::paintStroke(white, {{5, 5}, {15, 15}}, 3, kPaintRed, std::nullopt, live).rgba, white.rgba);

    const ImageRef picture = whitePicture(20);
    const std::vector<AreaEdit> edits = {brushEdit({0.2, 0.2, 0.8, 0.8}, 0.1)};
    EXPECT_EQ(ImageEditing::apply(edits, picture, cancelled.token()), picture);
    EXPECT_NE(ImageEditing::apply(edits, picture, live), picture);
}

// The token fires from this thread once the painting has painted its first stamp or disc, so only the
// checks inside the painting's loops can end it.
TEST(CancelledPainting, LongPaintingEndsWhenItsTokenFires) {
    constexpr int kSide = 2000;
    using Painting = std::function<void(const CancellationToken&, const std::function<void()>& painted)>;
    struct Case {
        const char* name;
        Painting run;
    };
    const std::vector<Case> cases = {
        {"mask brush: 200 000 wide discs",
         [](const CancellationToken& cancel, const std::function<void()>& painted) {
             MaskBytes mask(size_t(kSide) * kSide, 0);
             const std::vector<MaskStroke> strokes(200'000, MaskStroke(kSide / 2, kSide / 2, 600, true));
             StencilAnalysis::paintStrokes(mask, kSide, kSide, strokes, cancel, painted);
         }},
        {"picture brush: a million points back and forth",
         [](const CancellationToken& cancel, const std::function<void()>& painted) {
             std::vector<Point> points(1'000'000);
             for (size_t i = 0; i < points.size(); ++i) points[i] = {i % 2 == 0 ? 0.0 : double(kSide), kSide / 2.0};
             const EditImage white(kSide, kSide, std::vector<uint8_t>(size_t(kSide) * kSide * 4, 255));
             ImageEditing::paintStroke(white, points, 400, kPaintRed, std::nullopt, cancel, painted);
         }},
        {"replay of such a brush stroke",
         [](const CancellationToken& cancel, const std::function<void()>& painted) {
             ImageEditing::apply({brushEdit(backAndForth(1'000'000), 0.2)}, whitePicture(kSide), cancel, painted);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancellationSource source;
        auto begun = std::make_shared<std::promise<void>>();
        auto once = std::make_shared<std::atomic<bool>>(false);
        std::future<void> painting = begun->get_future();
        auto finished = std::make_shared<std::promise<void>>();
        std::future<void> end = finished->get_future();
        std::thread worker([run = c.run, token = source.token(), begun, once, finished] {
            run(token, [begun, once] {
                if (!once->exchange(true)) begun->set_value();
            });
            finished->set_value();
        });
        // Generous bounds: the first stamp comes within moments; without its token the painting would
        // take minutes to hours.
        const bool started = painting.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        source.cancel();
        const bool ended = end.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        // A painting that did not stop is left behind (it owns everything it uses); the case has failed.
        if (ended) worker.join();
        else worker.detach();
        EXPECT_TRUE(started);
        EXPECT_TRUE(ended);
    }
}

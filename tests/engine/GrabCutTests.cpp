// Our grabCut against OpenCV's own on the same start: generated pictures and, where installed, real
// photographs (Debian's mate-backgrounds, which scripts/setup installs).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "StencilCore/engine/ForegroundSegmenter.h"
#include "StencilCore/engine/GrabCut.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

struct CutStart {
    int w = 0, h = 0;
    std::vector<uint8_t> bgr;
    std::vector<uint8_t> labels;
};

// A noisy two-colour disc on a shaded backdrop with a second, smaller disc of a third colour, started as
// grabCut is started from a rectangle: the frame sure background, a box round the middle probable subject,
// the rest probable background; a core of the disc sure subject.
CutStart generatedStart(int w, int h, uint32_t seed) {
    CutStart s;
    s.w = w;
    s.h = h;
    s.bgr.resize(size_t(w) * size_t(h) * 3);
    s.labels.resize(size_t(w) * size_t(h));
    uint32_t state = seed;
    const auto noise = [&] {
        state = state * 1664525u + 1013904223u;
        return int((state >> 24) % 31) - 15;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const double dx = x - 0.55 * w, dy = y - 0.5 * h, r = std::hypot(dx, dy);
            const double ex = x - 0.25 * w, ey = y - 0.7 * h;
            int b = 60 + 80 * x / w, g = 140 + 40 * y / h, red = 90;  // shaded backdrop
            if (r < 0.3 * h) {
                b = 40;
                g = dx > 0 ? 60 : 180;
                red = 220;
            } else if (std::hypot(ex, ey) < 0.1 * h) {
                b = 200;
                g = 200;
                red = 60;
            }
            s.bgr[3 * i] = uint8_t(std::clamp(b + noise(), 0, 255));
            s.bgr[3 * i + 1] = uint8_t(std::clamp(g + noise(), 0, 255));
            s.bgr[3 * i + 2] = uint8_t(std::clamp(red + noise(), 0, 255));
            const int border = std::max(2, w / 25);
            uint8_t label = GrabCut::ProbableBackground;
            if (x < border || y < border || x >= w - border || y >= h - border) label = GrabCut::SureBackground;
            else if (std::abs(dx) < 0.4 * w && std::abs(dy) < 0.4 * h) label = GrabCut::ProbableSubject;
            if (r < 0.1 * h) label = GrabCut::SureSubject;
            s.labels[i] = label;
        }
    return s;
}

// A real photograph reduced as the subject finder reduces it, started from a rectangle 4 % inside with a
// small sure core in the middle (whatever is there: the cut must respect it all the same).
CutStart photoStart(const std::string& path) {
    CutStart s;
    const ImageRef picture = ImageFile::load(path, 1600);
    if (!picture) return s;
    const auto work = StencilEngine::prepareWorkImage(picture, 1600);
    if (!work) return s;
    const auto reduced = GrabCutSegmenter().reduce(work->cgImage);
    if (!reduced) return s;
    s.w = reduced->width;
    s.h = reduced->height;
    s.bgr = reduced->bgr;
    s.labels.assign(size_t(s.w) * size_t(s.h), GrabCut::SureBackground);
    const int dx = std::max(1, int(std::lround(s.w * 0.04))), dy = std::max(1, int(std::lround(s.h * 0.04)));
    for (int y = dy; y < s.h - dy; ++y)
        for (int x = dx; x < s.w - dx; ++x) {
            const bool core = std::abs(x - s.w / 2) < s.w / 16 && std::abs(y - s.h / 2) < s.h / 16;
            s.labels[size_t(y) * size_t(s.w) + size_t(x)] = core ? GrabCut::SureSubject : GrabCut::ProbableSubject;
        }
    return s;
}

// OpenCV's grabCut from the same start: one call that makes the models and cuts, one more round.
std::vector<uint8_t> openCvLabels(CutStart s, uint64_t seed) {
    cv::Mat bgr(s.h, s.w, CV_8UC3, s.bgr.data());
    cv::Mat labels(s.h, s.w, CV_8UC1, s.labels.data());
    cv::Mat background, subject;
    cv::theRNG() = cv::RNG(seed);
    cv::grabCut(bgr, labels, cv::Rect(), background, subject, 1, cv::GC_INIT_WITH_MASK);
    cv::grabCut(bgr, labels, cv::Rect(), background, subject, 1, cv::GC_EVAL);
    return s.labels;
}

size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

struct CutThreadCount {
    explicit CutThreadCount(int count) { ParallelWork::setThreadCount(count); }
    ~CutThreadCount() { ParallelWork::setThreadCount(0); }
};

GrabCut::Options twoFullRounds() {
    GrabCut::Options o;
    o.rounds = 2;
    o.settledShare = 0;  // both rounds always, as the two OpenCV calls
    return o;
}

}  // namespace

TEST(GrabCut, GivesOpenCVsLabelsFromTheSameStart) {
    std::vector<std::pair<std::string, CutStart>> starts = {
        {"generated 120 x 90", generatedStart(120, 90, 7)},
        {"generated 256 x 160", generatedStart(256, 160, 11)},
    };
    for (const char* file : {"Garden.jpg", "TwoWings.jpg"}) {
        const std::string path = std::string("/usr/share/backgrounds/mate/nature/") + file;
        ASSERT_TRUE(std::filesystem::exists(path))
            << path << " is missing: the Debian package mate-backgrounds holds it (scripts/setup installs it)";
        starts.emplace_back(file, photoStart(path));
        ASSERT_GT(starts.back().second.w, 0) << "cannot read " << path;
    }
    for (const auto& [name, start] : starts) {
        const std::vector<uint8_t> expected = openCvLabels(start, 0x5EED5EEDu);
        std::vector<uint8_t> ours = start.labels;
        const GrabCut::Outcome outcome = GrabCut::refine(start.bgr.data(), start.w, start.h, ours, twoFullRounds());
        ASSERT_TRUE(outcome.ok) << name;
        EXPECT_EQ(outcome.rounds, 2) << name;
        // The same minimum cut; only a cut of exactly equal cost could be taken the other way.
        EXPECT_LE(double(differing(ours, expected)), 0.0005 * double(ours.size())) << name;
        EXPECT_GT(differing(ours, start.labels), 0u) << name << ": the cut moved no label";
    }
}

TEST(GrabCut, SureLabelsStayAndTheThreadCountDoesNotMatter) {
    const CutStart start = generatedStart(200, 150, 3);
    std::vector<uint8_t> one = start.labels, many = start.labels;
    {
        CutThreadCount threads(1);
        ASSERT_TRUE(GrabCut::refine(start.bgr.data(), start.w, start.h, one).ok);
    }
    {
        CutThreadCount threads(8);
        ASSERT_TRUE(GrabCut::refine(start.bgr.data(), start.w, start.h, many).ok);
    }
    EXPECT_EQ(one, many);
    size_t subject = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        if (start.labels[i] == GrabCut::SureBackground || start.labels[i] == GrabCut::SureSubject)
            EXPECT_EQ(one[i], start.labels[i]) << "pixel " << i;
        else
            EXPECT_TRUE(one[i] == GrabCut::ProbableBackground || one[i] == GrabCut::ProbableSubject) << "pixel " << i;
        subject += one[i] & 1;
    }
    // The red disc (and not the shaded backdrop) is what the cut keeps.
    const size_t disc = size_t(M_PI * 0.3 * 150 * 0.3 * 150);
    EXPECT_GT(double(subject), 0.8 * double(disc));
    EXPECT_LT(double(subject), 1.6 * double(disc));
}

TEST(GrabCut, RefusesWhatItCannotCutAndStopsWhenCancelled) {
    const CutStart start = generatedStart(64, 48, 5);
    const auto refused = [&](std::vector<uint8_t> labels, const uint8_t* bgr, int w, int h,
                             const CancellationToken& cancel = {}) {
        return !GrabCut::refine(bgr, w, h, labels, {}, cancel).ok;
    };
    EXPECT_TRUE(refused(std::vector<uint8_t>(start.labels.size(), GrabCut::ProbableSubject), start.bgr.data(), start.w,
                        start.h))
        << "no background pixel";
    std::vector<uint8_t> fewBackground(start.labels.size(), GrabCut::SureSubject);
    for (size_t i = 0; i < 4; ++i) fewBackground[i] = GrabCut::SureBackground;
    EXPECT_TRUE(refused(fewBackground, start.bgr.data(), start.w, start.h)) << "fewer background pixels than components";
    EXPECT_TRUE(refused(std::vector<uint8_t>(10, GrabCut::ProbableSubject), start.bgr.data(), start.w, start.h))
        << "labels of the wrong size";
    EXPECT_TRUE(refused(start.labels, nullptr, start.w, start.h)) << "no picture";
    {
        // 2^28 pixels: the max-flow's last slots would lie beyond int32. Refused before the picture is
        // read, so a single pixel stands for it (256 MiB of labels are needed all the same).
        const int side = 1 << 14;
        std::vector<uint8_t> huge(size_t(side) * size_t(side), GrabCut::ProbableSubject);
        huge[0] = GrabCut::SureBackground;
        EXPECT_FALSE(GrabCut::refine(start.bgr.data(), side, side, huge).ok) << "2^28 pixels";
    }
    CancellationSource source;
    source.cancel();
    EXPECT_TRUE(refused(start.labels, start.bgr.data(), start.w, start.h, source.token())) << "cancelled";
    EXPECT_FALSE(refused(start.labels, start.bgr.data(), start.w, start.h));
}

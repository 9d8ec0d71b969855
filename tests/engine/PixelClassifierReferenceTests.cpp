// The pixel classifier against a plain, unoptimised implementation of its stages written out step by
// step: no caches, no pruning, no summed-area tables, medians by sorting. Both must agree exactly
// (labels, centres and index list) on random pictures with and without a painting ground.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <set>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/PixelClassifier.h"
#include "StencilCore/engine/StencilComputation.h"

namespace stencil {
namespace {

using ColorSeparation::RGBCenter;

// Holds the working state of one run, which each stage changes in turn. Labels are positions in
// centers, and lab[c] is the Lab form of centers[c], so the two must change together. A colour
// that is dropped leaves only usable; its slot in centers stays, which keeps the labels and
// indices of the others valid. Because run appends to several lists without clearing them, each
// object can serve one run only.
struct Reference {
    int W = 0, H = 0;
    size_t N = 0;
    std::vector<std::array<float, 3>> rgb;  // r, g, b
    std::vector<LabF> pix;
    std::vector<uint8_t> labels;
    std::vector<RGBCenter> centers;
    std::vector<LabF> lab;
    // These are the colours pixels may still be given. The list stays ascending: it starts that
    // way, new colours get the highest index, and removals keep the order. Ties and the pair
    // search rely on this.
    std::vector<int> usable;
    // Indices of the colours that match the painting ground. The set is filled once in stage 3 and
    // shares no colour with usable.
    std::set<int> ground;

    static float d2(const LabF& p, const LabF& q) {
        const float dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
        return dL * dL + da * da + db * db;
    }
    static float dot(const LabF& p, const LabF& q) { return p.L * q.L + p.a * q.a + p.b * q.b; }
    static LabF sub(const LabF& p, const LabF& q) { return {p.L - q.L, p.a - q.a, p.b - q.b}; }
    static LabF along(const LabF& a, float t, const LabF& d) { return {a.L + t * d.L, a.a + t * d.a, a.b + t * d.b}; }

    // The strict comparison lets the first colour in the list win a tie, so the order of the list
    // is part of the result: with {2, 5} at equal distance the answer is 2. An empty list would
    // give 0, so callers pass at least one colour.
    int nearest(size_t i, const std::vector<int>& list) const {
        int best = 0;
        float bestD = std::numeric_limits<float>::infinity();
        for (int c : list) {
            const float d = d2(pix[i], lab[c]);
            if (d < bestD) {
                bestD = d;
                best = c;
            }
        }
        return best;
    }
    bool isGround(int c) const { return ground.count(c) > 0; }
    // This is a squared distance in plain colour values from 0 to 255, not in Lab. Callers compare
    // it with 3600, which is a distance of 60.
    float rgbD2(size_t i, const std::array<int, 3>& ref) const {
        const float dr = rgb[i][0] - float(ref[0]), dg = rgb[i][1] - float(ref[1]), db = rgb[i][2] - float(ref[2]);
        return dr * dr + dg * dg + db * db;
    }
    // Per channel: the smallest value whose cumulative count reaches (n + 1) / 2, found by sorting.
    std::array<float, 3> median(const std::vector<size_t>& px) const {
        std::array<float, 3> out{};
        for (int ch = 0; ch < 3; ++ch) {
            std::vector<int> v;
            for (size_t i : px) v.push_back(static_cast<int>(rgb[i][ch]));
            std::sort(v.begin(), v.end());
            // For an even count this is the lower of the two middle values: 4 values give index 5
            // / 2 - 1 = 1, and 5 values give index 2. An empty list would wrap the index below
            // zero, so callers must check for that first. Channels are sorted separately, so the
            // result may be a colour that no pixel has.
            out[ch] = static_cast<float>(v[(v.size() + 1) / 2 - 1]);
        }
        return out;
    }
    // The only place that changes an existing centre, so that its RGB and Lab forms stay in step.
    void setCenter(int c, const std::array<float, 3>& m) {
        centers[c] = {m[0], m[1], m[2]};
        lab[c] = ColorSeparation::labFromSRGBFloat(m[0], m[1], m[2]);
    }
    void medianUpdate(const std::vector<int>& which) {
        for (int c : which) {
            std::vector<size_t> px;
            for (size_t i = 0; i < N; ++i) {
                if (labels[i] == c) px.push_back(i);
            }
            // A colour without pixels keeps its old centre. Labels are not touched here; pixels
            // move only when a later stage assigns them again.
            if (!px.empty()) setCenter(c, median(px));
        }
    }
    std::vector<double> shares() const {
        // The shares cover ground colours too and are fractions of the whole picture, not of the
        // usable part.
        std::vector<double> s(centers.size(), 0.0);
        for (uint8_t l : labels) s[l] += 1.0;
        for (double& v : s) v /= static_cast<double>(N);
        return s;
    }
    static uint8_t byteOf(float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }
    std::vector<std::vector<uint8_t>> bgr(const std::vector<int>& list) const {
        std::vector<std::vector<uint8_t>> out;
        // Centres are stored as red, green, blue, but layersNearColor is given blue first, so the
        // order is reversed here.
        for (int c : list) out.push_back({byteOf(centers[c][2]), byteOf(centers[c][1]), byteOf(centers[c][0])});
        return out;
    }
    // The colour must still be in the list, since erasing the end position is undefined. Callers
    // therefore walk over a copy of usable or stop right after a removal.
    void removeUsable(int c) { usable.erase(std::find(usable.begin(), usable.end(), c)); }

    // Expects four bytes per pixel, blue first, with no padding between rows. Without ref, stages
    // 3, 4 and 13 are skipped; a scale of 0 skips the mode filter.
    void run(const std::vector<uint8_t>& bytes, int w, int h, const std::vector<RGBCenter>& palette, double tol,
             const std::optional<std::array<int, 3>>& ref, int scale) {
        W = w;
        H = h;
        N = static_cast<size_t>(w) * h;
        std::array<float, 256> lin{};
        for (int v = 0; v < 256; ++v) lin[v] = ColorSeparation::linearizeChannelF(float(v));
        for (size_t i = 0; i < N; ++i) {
            const uint8_t* p = &bytes[i * 4];
            rgb.push_back({float(p[2]), float(p[1]), float(p[0])});
            pix.push_back(ColorSeparation::labFromLinearRGB(lin[p[2]], lin[p[1]], lin[p[0]]));
        }
        centers = palette;
        for (const auto& c : centers) {
            lab.push_back(ColorSeparation::labFromLinearRGB(ColorSeparation::linearizeChannelF(c[0]),
                                                            ColorSeparation::linearizeChannelF(c[1]),
                                                            ColorSeparation::linearizeChannelF(c[2])));
        }
        // 2: first assignment.
        for (int c = 0; c < static_cast<int>(centers.size()); ++c) usable.push_back(c);
        labels.resize(N);
        // Labels are bytes, so the palette must not exceed 256 colours; stage 4 keeps to this when
        // it adds some.
        for (size_t i = 0; i < N; ++i) labels[i] = static_cast<uint8_t>(nearest(i, usable));
        // 3: ground colours.
        if (ref) {
            // The call returns positions within the list it is given. Here usable is still 0, 1, 2
            // and so on, so a position is also a colour index; stage 13 has to translate.
            const auto pos = StencilComputation::layersNearColor(bgr(usable), (*ref)[0], (*ref)[1], (*ref)[2], tol);
            std::vector<int> rest;
            for (int c : usable) {
                if (!pos.count(c)) rest.push_back(c);
            }
            // If all colours are close to the ground, nothing is marked as ground. Otherwise no
            // colour would be left to give to the pixels.
            if (!rest.empty()) {
                ground = pos;
                usable = rest;
            }
        }
        // 4: details hidden in ground colours.
        if (ref && !ground.empty()) {
            std::vector<size_t> moved;
            for (size_t i = 0; i < N; ++i) {
                // A pixel labelled as ground but more than 60 away from the ground colour counts
                // as a detail. With a white ground, (200, 230, 255) gives 55 * 55 + 25 * 25 =
                // 3650, which is over 3600, so it moves to the nearest usable colour.
                if (isGround(labels[i]) && rgbD2(i, *ref) > 3600.0f) {
                    labels[i] = static_cast<uint8_t>(nearest(i, usable));
                    moved.push_back(i);
                }
            }
            // The threshold is 0.3 percent of the pixels, rounded down, but at least 16. 1600
            // pixels give 4800, which is below 16000, so 16 applies; 574000 pixels give 1722.
            const size_t t = 3 * N < 16000 ? 16 : 3 * N / 1000;
            for (int pass = 0; pass < 2; ++pass) {
                // With 255 centres no more are added, so a new index stays below 255 and fits in a
                // label.
                if (centers.size() >= 255) continue;
                std::vector<size_t> far;
                for (size_t i : moved) {
                    // Only moved pixels that no existing colour fits well, more than 25 away in
                    // Lab, may found a new colour.
                    if (std::sqrt(d2(pix[i], lab[labels[i]])) > 25.0f) far.push_back(i);
                }
                if (far.size() < t) break;
                const int c = static_cast<int>(centers.size());
                // Empty entries are appended first because setCenter writes by index.
                centers.push_back({});
                lab.push_back({});
                setCenter(c, median(far));
                usable.push_back(c);
                // The new colour competes with the old ones, so a far pixel may still go
                // elsewhere. The second pass looks only at these pixels and adds another colour if
                // enough of them remain far off.
                for (size_t i : far) labels[i] = static_cast<uint8_t>(nearest(i, usable));
                moved = far;
            }
        }
        // 5, 6: median update and reassignment.
        medianUpdate(usable);
        for (size_t i = 0; i < N; ++i) {
            // The centres have just moved, so the nearest colour may have changed. Ground pixels
            // keep their label, and other pixels cannot become ground here, as only usable colours
            // are offered.
            if (!isGround(labels[i])) labels[i] = static_cast<uint8_t>(nearest(i, usable));
        }
        // 7: blend pixels.
        if (usable.size() >= 3) {
            // A pair stands for the line between two colours in Lab. Three usable colours are
            // needed, because a pixel's own colour may not be an end of the line it is tested
            // against.
            struct Pair {
                int a, b;
                LabF d;
                float l;
            };
            std::vector<Pair> pairs;
            for (size_t i = 0; i < usable.size(); ++i) {
                for (size_t j = i + 1; j < usable.size(); ++j) {
                    const LabF d = sub(lab[usable[j]], lab[usable[i]]);
                    // The small floor avoids a division by zero when two centres coincide.
                    pairs.push_back({usable[i], usable[j], d, std::max(dot(d, d), 0.000001f)});
                }
            }
            for (size_t i = 0; i < N; ++i) {
                const int own = labels[i];
                if (isGround(own)) continue;
                const float e = std::sqrt(d2(pix[i], lab[own]));
                // A pixel within 2 of its own colour is a good match and is left alone.
                if (!(e > 2.0f)) continue;
                // A line must pass closer than half the pixel's distance to its own colour, and
                // closer than 8: a distance of 6 allows 3, a distance of 20 allows 8.
                float limit = std::min(0.5f * e, 8.0f);
                int choice = -1;
                for (const Pair& p : pairs) {
                    if (p.a == own || p.b == own) continue;
                    const float t = std::clamp(dot(sub(pix[i], lab[p.a]), p.d) / p.l, 0.0f, 1.0f);
                    const float dist = std::sqrt(d2(pix[i], along(lab[p.a], t, p.d)));
                    // The limit shrinks with each hit, so the closest line wins, and the earlier
                    // pair wins a tie. The pixel then goes to the nearer end of that line, with
                    // the exact middle going to the second.
                    if (dist < limit) {
                        limit = dist;
                        choice = t < 0.5f ? p.a : p.b;
                    }
                }
                if (choice >= 0) labels[i] = static_cast<uint8_t>(choice);
            }
        }
        // 8: blend colours, one at a time.
        while (usable.size() >= 3) {
            // Shares are taken anew in each round, because dissolving a colour hands its pixels to
            // two others and may lift them above the limit.
            const auto s = shares();
            std::vector<int> order = usable;
            // The smallest colours are tried first; the stable sort keeps equal shares in index
            // order, so the outcome is fixed.
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return s[x] < s[y]; });
            bool dissolved = false;
            for (int c : order) {
                if (!(s[c] <= 0.03)) continue;
                int u1 = -1, u2 = -1;
                float best = std::numeric_limits<float>::infinity();
                for (int a : usable) {
                    for (int b : usable) {
                        // Requiring a below b visits each pair once, always in the same direction.
                        if (a == c || b == c || !(a < b)) continue;
                        const LabF D = sub(lab[b], lab[a]);
                        const float t = dot(sub(lab[c], lab[a]), D) / std::max(dot(D, D), 0.000001f);
                        // The colour must lie clearly between the two ends, not beside one of
                        // them. With lightness 20 and 80 as ends and equal a and b, a colour at 50
                        // gives 30 * 60 / 3600 = 0.5 and qualifies; one at 23 gives 0.05 and does
                        // not.
                        if (!(t > 0.1f && t < 0.9f)) continue;
                        const float dist = std::sqrt(d2(lab[c], along(lab[a], t, D)));
                        if (dist < 12.0f && dist < best) {
                            best = dist;
                            u1 = a;
                            u2 = b;
                        }
                    }
                }
                if (u1 < 0) continue;
                const LabF D = sub(lab[u2], lab[u1]);
                const float den = std::max(dot(D, D), 0.000001f);
                for (size_t i = 0; i < N; ++i) {
                    if (labels[i] != c) continue;
                    // Each pixel is placed by its own position along the line, not by that of the
                    // dissolved colour. With ends at lightness 20 and 80, a pixel at 40 gives 0.33
                    // and goes to u1. No clamp is needed, as only the side of the middle matters.
                    labels[i] = static_cast<uint8_t>(dot(sub(pix[i], lab[u1]), D) / den < 0.5f ? u1 : u2);
                }
                removeUsable(c);
                dissolved = true;
                // The shares and the order are now out of date, so the outer loop starts over. It
                // must end, since each round that goes on has removed one usable colour.
                break;
            }
            if (!dissolved) break;
        }
        // 9: mode filter by counting every window.
        if (scale >= 1) {
            std::vector<int> present;  // ascending
            for (int l = 0; l < 256; ++l) {
                if (std::find(labels.begin(), labels.end(), l) != labels.end()) present.push_back(l);
            }
            // Results go to a separate buffer so that each window still reads unfiltered labels.
            std::vector<uint8_t> out(N);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    int count[256] = {};
                    // Windows are cut off at the border: scale 2 covers 25 pixels inside a picture
                    // but only 9 in a corner.
                    for (int yy = std::max(0, y - scale); yy <= std::min(H - 1, y + scale); ++yy) {
                        for (int xx = std::max(0, x - scale); xx <= std::min(W - 1, x + scale); ++xx) {
                            ++count[labels[static_cast<size_t>(yy) * W + xx]];
                        }
                    }
                    int best = -1;
                    for (int l : present) {
                        // Labels are tried in ascending order and must be strictly more frequent
                        // to win, so a tie goes to the lowest label, even when the pixel itself
                        // has another. Ground labels take part as well.
                        if (best < 0 || count[l] > count[best]) best = l;
                    }
                    out[static_cast<size_t>(y) * W + x] = static_cast<uint8_t>(best);
                }
            }
            labels = out;
        }
        // 10: tiny colours.
        {
            const auto s = shares();
            // The walk uses a copy because usable shrinks meanwhile. The shares are not updated
            // either: pixels gained in this stage do not save a colour that was tiny at its start.
            const std::vector<int> start = usable;
            for (int c : start) {
                // In 1600 pixels the limit is 4.8, so a colour with 4 pixels goes and one with 5
                // stays. Colours without pixels go too, but the last usable colour is kept.
                if (!(s[c] < 0.003) || usable.size() < 2) continue;
                std::vector<int> others;
                for (int u : usable) {
                    if (u != c) others.push_back(u);
                }
                for (size_t i = 0; i < N; ++i) {
                    if (labels[i] == c) labels[i] = static_cast<uint8_t>(nearest(i, others));
                }
                removeUsable(c);
            }
        }
        // 11: second median update.
        medianUpdate(usable);
        // 12: index list.
        std::vector<int> indices;
        // Ground colours are listed even if they have no pixels. Dropped colours are left out here
        // although their centres remain in the list.
        for (int c = 0; c < static_cast<int>(centers.size()); ++c) {
            if (isGround(c) || std::find(usable.begin(), usable.end(), c) != usable.end()) indices.push_back(c);
        }
        // 13: final ground check.
        if (ref) {
            for (int pass = 0; pass < 2; ++pass) {
                std::vector<int> present;
                // Only colours that still have pixels are compared with the ground. This is found
                // again in each pass, since the one before may have emptied a colour.
                for (int c : indices) {
                    if (std::find(labels.begin(), labels.end(), c) != labels.end()) present.push_back(c);
                }
                const auto pos =
                    StencilComputation::layersNearColor(bgr(present), (*ref)[0], (*ref)[1], (*ref)[2], tol);
                std::set<int> E;
                std::vector<int> Q;
                for (size_t p = 0; p < present.size(); ++p) {
                    if (pos.count(static_cast<int>(p))) {
                        // The present colours can have gaps, so a position must be translated:
                        // with {0, 3, 4}, position 1 means colour 3.
                        E.insert(present[p]);
                    } else {
                        Q.push_back(present[p]);
                    }
                }
                if (E.empty() || Q.empty() || N == 0) break;
                bool changed = false;
                for (size_t i = 0; i < N; ++i) {
                    if (E.count(labels[i]) && rgbD2(i, *ref) > 3600.0f) {
                        labels[i] = static_cast<uint8_t>(nearest(i, Q));
                        changed = true;
                    }
                }
                if (!changed) break;
                // New medians may bring a colour close to the ground, which is why there is a
                // second pass. Only the colours in Q are updated; those in E keep their centres
                // though they have lost pixels.
                medianUpdate(Q);
            }
        }
        result.labels = labels;
        result.centers = centers;
        // The index list dates from before stage 13, so it is not shortened when that stage takes
        // the last pixels from a colour.
        result.indices = indices;
    }
    PixelClassifier::PixelClassification result;
};

// A random picture in the engine layout: a few flat areas of base colours, soft edges blending two of
// them, noise, and small specks of other colours.
std::vector<uint8_t> randomPicture(std::mt19937& rng, int w, int h, std::vector<std::array<int, 3>>& bases) {
    std::uniform_int_distribution<int> byte(0, 255), count(2, 5), coin(0, 3), noise(-6, 6);
    bases.clear();
    const int nb = count(rng);
    for (int i = 0; i < nb; ++i) {
        if (coin(rng) == 0) {
            bases.push_back({255, 255, 255});
        } else {
            // The braces fix the order of the three draws, which plain function arguments would
            // not.
            bases.push_back({byte(rng), byte(rng), byte(rng)});
        }
    }
    // Filling with 255 also sets the fourth byte of each pixel, which is not written again below.
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4, 255);
    // Vertical stripes of base colours with a blended edge between neighbours.
    std::uniform_real_distribution<double> cut(0.0, 1.0);
    std::vector<double> edges;
    for (int i = 1; i < nb; ++i) edges.push_back(cut(rng) * w);
    std::sort(edges.begin(), edges.end());
    const int amp = coin(rng);  // noise amplitude 0 ... 3 times the base
    const double slope = cut(rng) - 0.5;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The slope of -0.5 to 0.5 tilts the stripes. Positions left of 0 or beyond w simply
            // fall into the first or last stripe.
            const double pos = x + slope * y;
            int s = 0;
            while (s < nb - 1 && pos >= edges[static_cast<size_t>(s)]) ++s;
            std::array<int, 3> c = bases[static_cast<size_t>(s)];
            // Pixels within 3 of an edge blend towards the next stripe.
            if (s + 1 < nb && edges[static_cast<size_t>(s)] - pos < 3) {
                const auto& o = bases[static_cast<size_t>(s + 1)];
                // The weight of the next stripe rises from 0 at a distance of 3 to just under 0.5
                // at the edge; at 1.5 it is 0.25. Only the side before the edge is blended.
                const double t = 0.5 - (edges[static_cast<size_t>(s)] - pos) / 6.0;
                for (int ch = 0; ch < 3; ++ch) c[ch] = static_cast<int>(c[ch] + t * (o[ch] - c[ch]));
            }
            for (int ch = 0; ch < 3; ++ch) c[ch] = std::clamp(c[ch] + amp * noise(rng), 0, 255);
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(c[2]);
            p[1] = static_cast<uint8_t>(c[1]);
            p[2] = static_cast<uint8_t>(c[0]);
        }
    }
    // Specks of a random colour (details, possibly on the ground).
    const int specks = coin(rng) * 3;
    for (int k = 0; k < specks; ++k) {
        const std::array<int, 3> c{byte(rng), byte(rng), byte(rng)};
        // A speck starts at w - 4 at most and is at most 4 wide, so it ends inside the picture;
        // the same holds for its height. Both sides must be at least 4.
        std::uniform_int_distribution<int> px(0, w - 4), py(0, h - 4), sz(1, 4);
        const int x0 = px(rng), y0 = py(rng), sw = sz(rng), sh = sz(rng);
        for (int y = y0; y < y0 + sh; ++y) {
            for (int x = x0; x < x0 + sw; ++x) {
                uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
                p[0] = static_cast<uint8_t>(c[2]);
                p[1] = static_cast<uint8_t>(c[1]);
                p[2] = static_cast<uint8_t>(c[0]);
            }
        }
    }
    return bytes;
}

TEST(PixelClassifierReferenceTest, AgreesWithAPlainImplementationOnRandomPictures) {
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> side(8, 40), kDist(1, 8), scaleDist(0, 3), refKind(0, 3), tolKind(0, 2);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 150; ++round) {
        const int w = side(rng), h = side(rng);
        std::vector<std::array<int, 3>> bases;
        const auto bytes = randomPicture(rng, w, h, bases);
        // Palette: k-means of the samples, sometimes an extra colour the picture lacks.
        const auto samples = ColorSeparation::samplePixels(bytes.data(), bytes.size(), w, h, w * 4, 4);
        auto pal = ColorSeparation::kMeansPalette(samples.b, samples.g, samples.r, kDist(rng), 6);
        std::vector<RGBCenter> centers;
        for (const auto& p : pal) centers.push_back({float(p[2]), float(p[1]), float(p[0])});
        // An extra colour may attract no pixels at all, which exercises the handling of empty
        // colours.
        if (refKind(rng) == 0) centers.push_back({float(byte(rng)), float(byte(rng)), float(byte(rng))});
        // Painting ground: none, white, one of the base colours, or a random colour.
        std::optional<std::array<int, 3>> ref;
        switch (refKind(rng)) {
            case 0: break;
            case 1: ref = std::array<int, 3>{255, 255, 255}; break;
            case 2: ref = bases[static_cast<size_t>(byte(rng)) % bases.size()]; break;
            default: ref = std::array<int, 3>{byte(rng), byte(rng), byte(rng)}; break;
        }
        const double tol = std::array<double, 3>{0.0, 10.0, 30.0}[static_cast<size_t>(tolKind(rng))];
        const int scale = scaleDist(rng);

        // A new object is needed for each round because run adds to the lists it finds.
        Reference want;
        want.run(bytes, w, h, centers, tol, ref, scale);
        const auto got = PixelClassifier::classifyPixels(bytes.data(), bytes.size(), w, h, w * 4, 4, centers, tol, ref,
                                                         scale);
        ASSERT_EQ(got.indices, want.result.indices) << "round " << round;
        ASSERT_EQ(got.centers, want.result.centers) << "round " << round;
        ASSERT_EQ(got.labels, want.result.labels) << "round " << round;
    }
}

TEST(PixelClassifierReferenceTest, AgreesOnALargePhotoLikePicture) {
    // Large enough that work split into pieces (pixels, rows, histograms) is split for real.
    const int w = 820, h = 700;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> noise(-5, 5);
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::array<int, 3> c;  // r, g, b
            const double u = double(x) / w, v = double(y) / h;
            if ((x - 300) * (x - 300) + (y - 250) * (y - 250) < 150 * 150) {
                c = {200, 40, 30};  // a red disc
            } else if (x > 560 && y > 420) {
                c = {30, 60, int(120 + 100 * u)};  // a blue block with a soft ramp
            } else if (y < 90) {
                c = {255, 255, 255};  // white ground strip
            } else {
                c = {int(40 + 180 * u), int(150 - 80 * v), int(60 + 60 * u * v)};  // smooth background
            }
            // Specks are 3 by 3 pixels at the corner of some grid cells. They are set after the
            // regions, so they can lie on any of them, including the white strip.
            if ((x / 37 + y / 29) % 11 == 0 && x % 37 < 3 && y % 29 < 3) c = {250, 230, 20};  // yellow specks
            uint8_t* p = &bytes[(static_cast<size_t>(y) * w + x) * 4];
            for (int ch = 0; ch < 3; ++ch) p[2 - ch] = static_cast<uint8_t>(std::clamp(c[ch] + noise(rng), 0, 255));
        }
    }
    const auto s = ColorSeparation::samplePixels(bytes.data(), bytes.size(), w, h, w * 4, 4);
    auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, 6, 6);
    const auto acc = ColorSeparation::findAccentColors(s.b, s.g, s.r, pal, 3);
    // Accent colours are appended, so the k-means colours keep the lower indices and win ties in
    // distance.
    pal.insert(pal.end(), acc.begin(), acc.end());
    std::vector<RGBCenter> centers;
    for (const auto& p : pal) centers.push_back({float(p[2]), float(p[1]), float(p[0])});
    // The same picture and palette are classified twice, first without a ground and then with
    // white, so the stages that need a ground are both skipped and run at this size.
    for (const auto& ref : {std::optional<std::array<int, 3>>{}, std::optional<std::array<int, 3>>{{255, 255, 255}}}) {
        Reference want;
        want.run(bytes, w, h, centers, 10.0, ref, 2);
        const auto got =
            PixelClassifier::classifyPixels(bytes.data(), bytes.size(), w, h, w * 4, 4, centers, 10.0, ref, 2);
        ASSERT_EQ(got.indices, want.result.indices) << (ref ? "ground" : "bleach");
        ASSERT_EQ(got.centers, want.result.centers) << (ref ? "ground" : "bleach");
        ASSERT_TRUE(got.labels == want.result.labels) << (ref ? "ground" : "bleach");
    }
}

}  // namespace
}  // namespace stencil

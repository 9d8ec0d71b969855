#include "StencilCore/engine/PixelClassifier.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "StencilCore/engine/MaskCleanup.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::PixelClassifier {

namespace {

using ColorSeparation::labFromLinearRGB;
using ColorSeparation::labFromSRGBFloat;
using ColorSeparation::linearizeChannelF;

// A pixel whose RGB lies farther than 60 (squared 3600) from the painting ground is a detail, not ground.
constexpr float groundDetailDistSq = 3600.0f;

inline float sq3(float d0, float d1, float d2) { return d0 * d0 + d1 * d1 + d2 * d2; }

inline float labDistSq(const LabF& p, const LabF& q) { return sq3(p.L - q.L, p.a - q.a, p.b - q.b); }

inline float dot(const LabF& p, const LabF& q) { return p.L * q.L + p.a * q.a + p.b * q.b; }

inline LabF minus(const LabF& p, const LabF& q) { return {p.L - q.L, p.a - q.a, p.b - q.b}; }

inline float rgbDistSq(const PixelRGB& p, const std::array<float, 3>& ref) {
    return sq3(static_cast<float>(p[0]) - ref[0], static_cast<float>(p[1]) - ref[1], static_cast<float>(p[2]) - ref[2]);
}

// Pixels per piece when a per-pixel loop is split across threads.
constexpr size_t pixelGrain = 16384;

// nearestColor over a fixed candidate list, with the candidates' Lab values side by side: the same
// distances in the same order (first smallest wins), for the loops over every pixel.
class NearestFinder {
public:
    NearestFinder(const std::vector<LabF>& colorLab, const std::vector<int>& candidates) {
        for (int c : candidates) {
            if (c < 0 || static_cast<size_t>(c) >= colorLab.size()) continue;  // skipped, as nearestColor does
            ids_.push_back(c);
            labs_.push_back(colorLab[static_cast<size_t>(c)]);
        }
    }
    int operator()(const LabF& p) const {
        int best = 0;
        float bestD = std::numeric_limits<float>::infinity();
        for (size_t k = 0; k < ids_.size(); ++k) {
            const float d = labDistSq(p, labs_[k]);
            if (d < bestD) {
                bestD = d;
                best = ids_[k];
            }
        }
        return best;
    }

private:
    std::vector<int> ids_;
    std::vector<LabF> labs_;
};

// Byte from a centre component: rounded half away from zero, clamped to 0 ... 255 (NaN -> 0).
uint8_t centerByte(float v) {
    const float r = std::round(v);
    if (!(r > 0.0f)) return 0;
    if (r > 255.0f) return 255;
    return static_cast<uint8_t>(r);
}

// Per-channel median from 256-bin histograms of n > 0 values: with m = (n + 1) / 2, the smallest value
// whose cumulative count reaches m.
PixelRGB medianFromHistograms(const std::array<std::array<uint32_t, 256>, 3>& hist, uint64_t n) {
    const uint64_t m = (n + 1) / 2;
    PixelRGB out{};
    for (int ch = 0; ch < 3; ++ch) {
        uint64_t cum = 0;
        for (int v = 0; v < 256; ++v) {
            cum += hist[ch][v];
            if (cum >= m) {
                out[ch] = static_cast<uint8_t>(v);
                break;
            }
        }
    }
    return out;
}

// Per-channel median of the given pixels; `pixels` must not be empty.
PixelRGB medianOf(const std::vector<size_t>& pixels, std::span<const PixelRGB> rgb) {
    std::array<std::array<uint32_t, 256>, 3> hist{};
    for (size_t i : pixels) {
        const PixelRGB& p = rgb[i];
        ++hist[0][p[0]];
        ++hist[1][p[1]];
        ++hist[2][p[2]];
    }
    return medianFromHistograms(hist, pixels.size());
}

// An allocator that leaves new elements unwritten (for plain values that are all written before any is
// read): the per-pixel buffers are then first touched by the threads that fill them.
template <class T>
struct UnwrittenAllocator {
    using value_type = T;
    UnwrittenAllocator() = default;
    template <class U>
    UnwrittenAllocator(const UnwrittenAllocator<U>&) {}
    T* allocate(size_t count) { return std::allocator<T>{}.allocate(count); }
    void deallocate(T* p, size_t count) { std::allocator<T>{}.deallocate(p, count); }
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class A, class... Args>
    void construct(U* p, A&& a, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a), std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const UnwrittenAllocator<U>&) const { return true; }
};

// Working state of one classification.
struct Classifier {
    size_t n = 0;
    std::vector<PixelRGB, UnwrittenAllocator<PixelRGB>> rgb;    // every entry written before use
    std::vector<LabF, UnwrittenAllocator<LabF>> pixelLab;       // every entry written before use
    std::vector<uint8_t> labels;
    std::vector<RGBCenter> centers;  // r, g, b
    std::vector<LabF> colorLab;
    std::vector<int> usable;
    std::vector<bool> ground;  // per colour index (always 256 entries)
    std::vector<int> groundList;

    void setCenter(int c, const PixelRGB& m) {
        centers[c] = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])};
        colorLab[c] = labFromSRGBFloat(centers[c][0], centers[c][1], centers[c][2]);
    }

    // Every colour of `which` that has pixels moves to the median of its pixels.
    void medianUpdate(const std::vector<int>& which) {
        const auto medians = medianColors(static_cast<int>(centers.size()), labels, rgb);
        for (int c : which) {
            if (medians[c]) setCenter(c, *medians[c]);
        }
    }

    std::vector<std::vector<uint8_t>> centerBytes(const std::vector<int>& colors) const {
        std::vector<std::vector<uint8_t>> out;
        out.reserve(colors.size());
        for (int c : colors) {
            out.push_back({centerByte(centers[c][2]), centerByte(centers[c][1]), centerByte(centers[c][0])});
        }
        return out;
    }

    void detailsInGround(const std::array<int, 3>& ref);
    void blendPixels();
    void blendColors();
    void dropTinyColors();
    void finalGroundCheck(const std::array<int, 3>& ref, double toleranceDE);
};

// Pixels on a ground colour that lie far from the painting ground move to a usable colour; when many of
// them stay far from their new colour, their median becomes a new colour (at most two).
void Classifier::detailsInGround(const std::array<int, 3>& ref) {
    const std::array<float, 3> refF{static_cast<float>(ref[0]), static_cast<float>(ref[1]), static_cast<float>(ref[2])};
    std::vector<size_t> moved;
    for (size_t i = 0; i < n; ++i) {
        if (ground[labels[i]] && rgbDistSq(rgb[i], refF) > groundDetailDistSq) {
            labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, usable));
            moved.push_back(i);
        }
    }
    const uint64_t threeN = 3 * static_cast<uint64_t>(n);
    const uint64_t threshold = threeN < 16000 ? 16 : threeN / 1000;
    for (int pass = 0; pass < 2; ++pass) {
        // A new colour must still fit a one-byte label.
        if (centers.size() >= 255) continue;
        std::vector<size_t> far;
        for (size_t i : moved) {
            if (std::sqrt(labDistSq(pixelLab[i], colorLab[labels[i]])) > 25.0f) far.push_back(i);
        }
        if (far.size() < threshold) break;
        const PixelRGB m = medianOf(far, rgb);
        const int c = static_cast<int>(centers.size());
        centers.push_back({});
        colorLab.push_back({});
        setCenter(c, m);
        usable.push_back(c);
        for (size_t i : far) labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, usable));
        moved = std::move(far);
    }
}

// A pixel lying in CIELAB close to the segment between two other colours (closer than half its own
// distance, and than 8) goes to the nearer end of the closest such segment.
void Classifier::blendPixels() {
    struct Pair {
        int a, b;
        LabF d;
        float l;
        LabF mid;       // midpoint of the segment
        float halfLen;  // half its length
    };
    std::vector<Pair> pairs;
    for (size_t i = 0; i < usable.size(); ++i) {
        for (size_t j = i + 1; j < usable.size(); ++j) {
            const int a = usable[i];
            const int b = usable[j];
            const LabF& la = colorLab[a];
            const LabF d = minus(colorLab[b], la);
            const LabF mid{la.L + 0.5f * d.L, la.a + 0.5f * d.a, la.b + 0.5f * d.b};
            pairs.push_back({a, b, d, std::max(dot(d, d), 0.000001f), mid, 0.5f * std::sqrt(dot(d, d))});
        }
    }
    if (pairs.empty()) return;
    // Per own colour, the pairs not ending in it, in pair order, with their midpoints side by side so the
    // squared distances to all midpoints are taken four at a time (the same single-precision operations).
    struct PairsOf {
        std::vector<int> index;
        std::vector<float> midL, midA, midB;
    };
    std::vector<PairsOf> pairsOf(centers.size());
    for (int own : usable) {
        PairsOf& list = pairsOf[static_cast<size_t>(own)];
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (pairs[k].a == own || pairs[k].b == own) continue;
            list.index.push_back(static_cast<int>(k));
            list.midL.push_back(pairs[k].mid.L);
            list.midA.push_back(pairs[k].mid.a);
            list.midB.push_back(pairs[k].mid.b);
        }
    }
    // A pixel's outcome depends only on its Lab colour and label: runs of equal pixels reuse it. For the
    // same reason the pixels can be split into independent ranges.
    ParallelWork::forEachRange(n, pixelGrain, [&](size_t begin, size_t end) {
        bool havePrevious = false;
        LabF prevLab{};
        int prevOwn = -1;
        int prevChoice = -1;
        std::vector<float> toMid(pairs.size() + 4);
        for (size_t i = begin; i < end; ++i) {
            const int own = labels[i];
            if (ground[own]) continue;
            const LabF& p = pixelLab[i];
            if (havePrevious && own == prevOwn && p.L == prevLab.L && p.a == prevLab.a && p.b == prevLab.b) {
                if (prevChoice >= 0) labels[i] = static_cast<uint8_t>(prevChoice);
                continue;
            }
            int choice = -1;
            const float e = std::sqrt(labDistSq(p, colorLab[own]));
            if (e > 2.0f) {
                float limit = std::min(0.5f * e, 8.0f);
                const PairsOf& list = pairsOf[static_cast<size_t>(own)];
                const size_t count = list.index.size();
                size_t k = 0;
#if defined(__SSE2__)
                const __m128 pL = _mm_set1_ps(p.L), pA = _mm_set1_ps(p.a), pB = _mm_set1_ps(p.b);
                for (; k + 4 <= count; k += 4) {
                    const __m128 dL = _mm_sub_ps(pL, _mm_loadu_ps(list.midL.data() + k));
                    const __m128 dA = _mm_sub_ps(pA, _mm_loadu_ps(list.midA.data() + k));
                    const __m128 dB = _mm_sub_ps(pB, _mm_loadu_ps(list.midB.data() + k));
                    const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dL, dL), _mm_mul_ps(dA, dA)), _mm_mul_ps(dB, dB));
                    _mm_storeu_ps(toMid.data() + k, sum);
                }
#endif
                for (; k < count; ++k) {
                    toMid[k] = sq3(p.L - list.midL[k], p.a - list.midA[k], p.b - list.midB[k]);
                }
                for (k = 0; k < count; ++k) {
                    const Pair& pr = pairs[static_cast<size_t>(list.index[k])];
                    // The segment lies within halfLen of its midpoint; a pixel farther than limit + halfLen
                    // from the midpoint cannot come within limit of it (0.05 covers rounding).
                    const float reach = limit + pr.halfLen + 0.05f;
                    if (toMid[k] > reach * reach) continue;
                    const LabF& la = colorLab[pr.a];
                    float t = dot(minus(p, la), pr.d) / pr.l;
                    t = std::clamp(t, 0.0f, 1.0f);
                    const LabF proj{la.L + t * pr.d.L, la.a + t * pr.d.a, la.b + t * pr.d.b};
                    const float dist = std::sqrt(labDistSq(p, proj));
                    if (dist < limit) {
                        limit = dist;
                        choice = t < 0.5f ? pr.a : pr.b;
                    }
                }
            }
            if (choice >= 0) labels[i] = static_cast<uint8_t>(choice);
            havePrevious = true;
            prevLab = p;
            prevOwn = own;
            prevChoice = choice;
        }
    });
}

// Minor colours (share at most 3 %) that are only a blend of two others are dissolved into those two,
// one at a time, smallest share first.
void Classifier::blendColors() {
    // Colour centres do not move here and dissolving only removes colours, so a colour's best pair stays
    // best until one of its ends is dissolved, and a colour without a pair never gains one: pair searches
    // are cached across rounds.
    struct PairSearch {
        bool done = false;
        int u1 = -1;
        int u2 = -1;
    };
    std::vector<PairSearch> cache(centers.size());
    auto searchPair = [&](int c) {
        PairSearch found;
        found.done = true;
        float bestDist = std::numeric_limits<float>::infinity();
        for (int u1 : usable) {
            for (int u2 : usable) {
                if (u1 == c || u2 == c || !(u1 < u2)) continue;
                const LabF& l1 = colorLab[u1];
                const LabF d = minus(colorLab[u2], l1);
                const float t = dot(minus(colorLab[c], l1), d) / std::max(dot(d, d), 0.000001f);
                if (!(t > 0.1f && t < 0.9f)) continue;
                const LabF proj{l1.L + t * d.L, l1.a + t * d.a, l1.b + t * d.b};
                const float dist = std::sqrt(labDistSq(colorLab[c], proj));
                if (dist < 12.0f && dist < bestDist) {
                    bestDist = dist;
                    found.u1 = u1;
                    found.u2 = u2;
                }
            }
        }
        return found;
    };
    while (usable.size() >= 3) {
        const auto shares = labelShares(static_cast<int>(centers.size()), labels);
        std::vector<int> order = usable;
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return shares[x] < shares[y]; });
        int dissolved = -1;
        for (int c : order) {
            if (!(shares[c] <= 0.03)) continue;
            if (!cache[c].done) cache[c] = searchPair(c);
            if (cache[c].u1 >= 0) {
                dissolveColor(c, labels, colorLab, pixelLab, usable, cache[c].u1, cache[c].u2);
                dissolved = c;
                break;
            }
        }
        if (dissolved < 0) break;
        for (PairSearch& entry : cache) {
            if (entry.done && (entry.u1 == dissolved || entry.u2 == dissolved)) entry = PairSearch{};
        }
    }
}

// Colours keeping fewer than 0.3 % of the pixels are dissolved into their nearest usable neighbours.
void Classifier::dropTinyColors() {
    const auto shares = labelShares(static_cast<int>(centers.size()), labels);
    const std::vector<int> start = usable;
    for (int c : start) {
        if (!(shares[c] < 0.003) || usable.size() < 2) continue;
        std::vector<int> others;
        others.reserve(usable.size());
        for (int u : usable) {
            if (u != c) others.push_back(u);
        }
        dissolveColor(c, labels, colorLab, pixelLab, usable, others);
    }
}

// Colours that ended up matching the painting ground hand their far-from-ground pixels to the others.
void Classifier::finalGroundCheck(const std::array<int, 3>& ref, double toleranceDE) {
    const std::array<float, 3> refF{static_cast<float>(ref[0]), static_cast<float>(ref[1]), static_cast<float>(ref[2])};
    std::vector<int> indices;
    for (int c = 0; c < static_cast<int>(centers.size()); ++c) {
        if (ground[c] || std::find(usable.begin(), usable.end(), c) != usable.end()) indices.push_back(c);
    }
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> counts(centers.size(), 0);
        for (uint8_t l : labels) ++counts[l];
        std::vector<int> present;
        for (int c : indices) {
            if (counts[c] > 0) present.push_back(c);
        }
        const auto matches = StencilComputation::layersNearColor(centerBytes(present), ref[0], ref[1], ref[2],
                                                                 toleranceDE);
        std::vector<bool> isE(256, false);
        std::vector<int> receivers;
        for (size_t p = 0; p < present.size(); ++p) {
            if (matches.count(static_cast<int>(p))) {
                isE[present[p]] = true;
            } else {
                receivers.push_back(present[p]);
            }
        }
        if (matches.empty() || receivers.empty() || n == 0) return;
        bool changed = false;
        for (size_t i = 0; i < n; ++i) {
            if (isE[labels[i]] && rgbDistSq(rgb[i], refF) > groundDetailDistSq) {
                labels[i] = static_cast<uint8_t>(nearestColor(pixelLab[i], colorLab, receivers));
                changed = true;
            }
        }
        if (!changed) return;
        medianUpdate(receivers);
    }
}

}  // namespace

int nearestColor(const LabF& p, const std::vector<LabF>& colorLab, const std::vector<int>& candidates) {
    int best = 0;
    float bestD = std::numeric_limits<float>::infinity();
    for (int c : candidates) {
        if (c < 0 || static_cast<size_t>(c) >= colorLab.size()) continue;
        const float d = labDistSq(p, colorLab[c]);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

std::vector<std::optional<PixelRGB>> medianColors(int colorCount, const std::vector<uint8_t>& labels,
                                                  std::span<const PixelRGB> rgb) {
    const size_t colors = static_cast<size_t>(std::max(colorCount, 0));
    std::vector<std::optional<PixelRGB>> out(colors);
    if (colors == 0) return out;
    using Histograms = std::vector<std::array<std::array<uint32_t, 256>, 3>>;
    const size_t n = std::min(labels.size(), rgb.size());
    // Whole-number counts: parts of the picture are counted side by side and added up.
    const size_t pieces = std::clamp<size_t>(n / 262144, 1, static_cast<size_t>(ParallelWork::threadCount()));
    std::vector<Histograms> partHist(pieces, Histograms(colors));
    std::vector<std::vector<uint64_t>> partCount(pieces, std::vector<uint64_t>(colors, 0));
    ParallelWork::forEach(pieces, [&](size_t piece) {
        Histograms& hist = partHist[piece];
        std::vector<uint64_t>& count = partCount[piece];
        const size_t end = n * (piece + 1) / pieces;
        for (size_t i = n * piece / pieces; i < end; ++i) {
            const size_t c = labels[i];
            if (c >= colors) continue;
            ++count[c];
            ++hist[c][0][rgb[i][0]];
            ++hist[c][1][rgb[i][1]];
            ++hist[c][2][rgb[i][2]];
        }
    });
    Histograms& hist = partHist[0];
    std::vector<uint64_t>& count = partCount[0];
    for (size_t piece = 1; piece < pieces; ++piece) {
        for (size_t c = 0; c < colors; ++c) {
            count[c] += partCount[piece][c];
            for (int ch = 0; ch < 3; ++ch)
                for (int v = 0; v < 256; ++v) hist[c][ch][v] += partHist[piece][c][ch][v];
        }
    }
    for (size_t c = 0; c < colors; ++c) {
        if (count[c] > 0) out[c] = medianFromHistograms(hist[c], count[c]);
    }
    return out;
}

std::vector<double> labelShares(int colorCount, const std::vector<uint8_t>& labels) {
    const size_t colors = static_cast<size_t>(std::max(colorCount, 0));
    std::vector<uint64_t> count(colors, 0);
    for (uint8_t l : labels) {
        if (l < colors) ++count[l];
    }
    const double total = labels.empty() ? 1.0 : static_cast<double>(labels.size());
    std::vector<double> out(colors);
    for (size_t c = 0; c < colors; ++c) out[c] = static_cast<double>(count[c]) / total;
    return out;
}

void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   std::span<const LabF> pixelLab, std::vector<int>& usable, const std::vector<int>& others) {
    const size_t n = std::min(labels.size(), pixelLab.size());
    const NearestFinder nearest(colorLab, others);
    ParallelWork::forEachRange(n, pixelGrain, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (labels[i] == c) labels[i] = static_cast<uint8_t>(nearest(pixelLab[i]));
        }
    });
    usable.erase(std::remove(usable.begin(), usable.end(), c), usable.end());
}

void dissolveColor(int c, std::vector<uint8_t>& labels, const std::vector<LabF>& colorLab,
                   std::span<const LabF> pixelLab, std::vector<int>& usable, int u1, int u2) {
    const LabF& l1 = colorLab[u1];
    const LabF d = minus(colorLab[u2], l1);
    const float den = std::max(dot(d, d), 0.000001f);
    const size_t n = std::min(labels.size(), pixelLab.size());
    ParallelWork::forEachRange(n, pixelGrain, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            if (labels[i] != c) continue;
            const float t = dot(minus(pixelLab[i], l1), d) / den;
            labels[i] = static_cast<uint8_t>(t < 0.5f ? u1 : u2);
        }
    });
    usable.erase(std::remove(usable.begin(), usable.end(), c), usable.end());
}

namespace {

// column[x] += rows[x] and column[x] -= rows[x] for x < n (whole numbers, wrapping like the scalar form).
void addCounts(uint32_t* column, const uint32_t* rows, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + x), _mm_add_epi32(a, b));
    }
#endif
    for (; x < n; ++x) column[x] += rows[x];
}

void subtractCounts(uint32_t* column, const uint32_t* rows, size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    for (; x + 4 <= n; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(column + x), _mm_sub_epi32(a, b));
    }
#endif
    for (; x < n; ++x) column[x] -= rows[x];
}

// Where the label's count beats the best so far (or for the first label), it becomes the pixel's label.
// `small` promises counts below 2^31, which the 16-pixel steps compare as signed numbers.
void keepLargest(const uint32_t* count, uint32_t* best, uint8_t* out, uint8_t label, bool first, bool small,
                 size_t n) {
    size_t x = 0;
#if defined(__SSE2__)
    const __m128i all = first ? _mm_set1_epi32(-1) : _mm_setzero_si128();
    const __m128i labelBytes = _mm_set1_epi8(static_cast<char>(label));
    for (; small && x + 16 <= n; x += 16) {
        __m128i wins[4];
        for (int q = 0; q < 4; ++q) {
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(count + x + 4 * q));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(best + x + 4 * q));
            // Counts are below 2^31, so the signed comparison is exact.
            wins[q] = _mm_or_si128(all, _mm_cmpgt_epi32(c, b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(best + x + 4 * q),
                             _mm_or_si128(_mm_and_si128(wins[q], c), _mm_andnot_si128(wins[q], b)));
        }
        const __m128i win = _mm_packs_epi16(_mm_packs_epi32(wins[0], wins[1]), _mm_packs_epi32(wins[2], wins[3]));
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_and_si128(win, labelBytes), _mm_andnot_si128(win, o)));
    }
#endif
    for (; x < n; ++x) {
        if (first || count[x] > best[x]) {
            best[x] = count[x];
            out[x] = label;
        }
    }
}

}  // namespace

std::vector<uint8_t> modeFilter(const std::vector<uint8_t>& labels, int width, int height, int h) {
    if (h < 1 || width <= 0 || height <= 0) return labels;
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    if (labels.size() != W * H) return labels;
    // A radius beyond the picture covers all of it.
    const size_t r = static_cast<size_t>(std::min(h, std::max(width, height)));
    std::array<bool, 256> present{};
    for (uint8_t l : labels) present[l] = true;
    std::vector<int> order;
    for (int label = 0; label < 256; ++label) {
        if (present[label]) order.push_back(label);
    }

    // Window counts are exact integers, so bands of rows can be done independently: each band counts
    // every label over its rows plus r rows of margin (row-wise window sums, then a running column sum)
    // and keeps, per pixel, the first label with the highest count.
    std::vector<uint8_t> out(labels.size(), 0);
    const bool small = W * H < (size_t(1) << 31);  // every window count fits a signed 32-bit number
    ParallelWork::forEachRange(H, 32, [&](size_t y0, size_t y1) {
        const size_t top = y0 >= r ? y0 - r : 0;
        const size_t bottom = std::min(H, y1 + r);  // rows top ..< bottom are read
        std::vector<uint32_t> rowCount((bottom - top) * W);
        std::vector<uint32_t> column(W);
        std::vector<uint32_t> best((y1 - y0) * W, 0);
        bool first = true;
        for (int label : order) {
            for (size_t y = top; y < bottom; ++y) {
                const uint8_t* in = labels.data() + y * W;
                uint32_t* dst = rowCount.data() + (y - top) * W;
                // Running count over columns x - r ... x + r, clipped to the row.
                uint32_t count = 0;
                for (size_t x = 0; x <= std::min(r, W - 1); ++x) count += in[x] == label ? 1u : 0u;
                for (size_t x = 0; x < W; ++x) {
                    dst[x] = count;
                    if (x + r + 1 < W) count += in[x + r + 1] == label ? 1u : 0u;
                    if (x >= r) count -= in[x - r] == label ? 1u : 0u;
                }
            }
            // Column sums over rows max(0, y - r) ... min(H - 1, y + r), slid down one row at a time.
            std::fill(column.begin(), column.end(), 0u);
            const size_t firstRow = y0 >= r ? y0 - r : 0;
            const size_t lastRow = std::min(H - 1, y0 + r);
            for (size_t y = firstRow; y <= lastRow; ++y) addCounts(column.data(), rowCount.data() + (y - top) * W, W);
            for (size_t y = y0; y < y1; ++y) {
                keepLargest(column.data(), best.data() + (y - y0) * W, out.data() + y * W, uint8_t(label), first,
                            small, W);
                if (y + 1 == y1) break;
                if (y >= r) subtractCounts(column.data(), rowCount.data() + (y - r - top) * W, W);
                if (y + 1 + r < H) addCounts(column.data(), rowCount.data() + (y + 1 + r - top) * W, W);
            }
            first = false;
        }
    });
    return out;
}

int modeFilterScale(int width, int height) {
    const double m = static_cast<double>(std::min(width, height));
    if (m / 800.0 < 1.0) return 2;
    return static_cast<int>(std::round(2.0 * m / 800.0));
}

PixelClassification classifyPixels(const uint8_t* bytes, size_t byteCount, int width, int height, int bytesPerRow,
                                   int bytesPerPixel, const std::vector<RGBCenter>& centers, double toleranceDE,
                                   const std::optional<std::array<int, 3>>& substrate, int scale) {
    PixelClassification result;
    if (bytes == nullptr || width <= 0 || height <= 0 || bytesPerPixel < 3 || bytesPerRow <= 0 || centers.empty()) {
        return result;
    }
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    const size_t bpr = static_cast<size_t>(bytesPerRow);
    const size_t bpp = static_cast<size_t>(bytesPerPixel);
    if ((H - 1) * bpr + (W - 1) * bpp + 3 > byteCount) return result;

    Classifier k;
    k.n = W * H;
    const size_t n = k.n;

    // Pixel colours through a linearisation table, palette colours by the same formula. The buffers are
    // sized without being written; the bands below write every entry.
    std::array<float, 256> lin{};
    for (int v = 0; v < 256; ++v) lin[v] = linearizeChannelF(static_cast<float>(v));
    k.rgb.resize(n);
    k.pixelLab.resize(n);
    ParallelWork::forEachRange(H, pixelGrain / W + 1, [&](size_t y0, size_t y1) {
        // Pictures repeat colours, and the conversion is a pure function of the colour: a small
        // direct-mapped cache of recent conversions (key 1 << 24 marks an empty slot).
        constexpr size_t cacheSize = 4096;
        std::vector<uint32_t> cacheKey(cacheSize, 1u << 24);
        std::vector<LabF> cacheLab(cacheSize);
        for (size_t y = y0; y < y1; ++y) {
            const uint8_t* row = bytes + y * bpr;
            for (size_t x = 0; x < W; ++x) {
                const uint8_t* px = row + x * bpp;
                const size_t i = y * W + x;
                const PixelRGB p{px[2], px[1], px[0]};
                k.rgb[i] = p;
                const uint32_t key = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
                const size_t slot = ((key * 2654435761u) >> 20) & (cacheSize - 1);
                if (cacheKey[slot] != key) {
                    cacheKey[slot] = key;
                    cacheLab[slot] = labFromLinearRGB(lin[p[0]], lin[p[1]], lin[p[2]]);
                }
                k.pixelLab[i] = cacheLab[slot];
            }
        }
    });
    const size_t colorCount = std::min<size_t>(centers.size(), ColorSeparation::maxLabelColors);
    k.centers.assign(centers.begin(), centers.begin() + static_cast<std::ptrdiff_t>(colorCount));
    k.colorLab.resize(colorCount);
    for (size_t c = 0; c < colorCount; ++c) {
        k.colorLab[c] = labFromSRGBFloat(k.centers[c][0], k.centers[c][1], k.centers[c][2]);
    }
    k.ground.assign(256, false);

    // First assignment: every pixel to its nearest colour.
    for (size_t c = 0; c < colorCount; ++c) k.usable.push_back(static_cast<int>(c));
    k.labels.resize(n);
    {
        const NearestFinder nearest(k.colorLab, k.usable);
        ParallelWork::forEachRange(n, pixelGrain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) k.labels[i] = static_cast<uint8_t>(nearest(k.pixelLab[i]));
        });
    }

    // Colours the painting ground supplies are not usable (unless none would be left).
    if (substrate) {
        const auto& ref = *substrate;
        const auto positions = StencilComputation::layersNearColor(k.centerBytes(k.usable), ref[0], ref[1], ref[2],
                                                                   toleranceDE);
        std::vector<int> rest;
        for (int c : k.usable) {
            if (!positions.count(c)) rest.push_back(c);
        }
        if (!rest.empty() && !positions.empty()) {
            for (int c : positions) {
                k.ground[c] = true;
                k.groundList.push_back(c);
            }
            k.usable = rest;
        }
        // Details hidden in ground colours.
        if (!k.groundList.empty()) k.detailsInGround(ref);
    }

    // Median update, then reassignment of everything not on the ground.
    k.medianUpdate(k.usable);
    {
        const NearestFinder nearest(k.colorLab, k.usable);
        ParallelWork::forEachRange(n, pixelGrain, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) {
                if (!k.ground[k.labels[i]]) k.labels[i] = static_cast<uint8_t>(nearest(k.pixelLab[i]));
            }
        });
    }

    // Blends between colours: pixels first, then whole colours.
    if (k.usable.size() >= 3) k.blendPixels();
    k.blendColors();

    // Mode filter over all labels, ground ones included.
    if (scale >= 1) k.labels = modeFilter(k.labels, width, height, scale);

    // Tiny colours, then a second median update.
    k.dropTinyColors();
    k.medianUpdate(k.usable);

    // Final check of the painting-ground colours (it changes labels and centres, never the colour sets).
    if (substrate) k.finalGroundCheck(*substrate, toleranceDE);

    for (int c = 0; c < static_cast<int>(k.centers.size()); ++c) {
        if (k.ground[c] || std::find(k.usable.begin(), k.usable.end(), c) != k.usable.end()) {
            result.indices.push_back(c);
        }
    }
    result.labels = std::move(k.labels);
    result.centers = std::move(k.centers);
    return result;
}

}  // namespace stencil::PixelClassifier

namespace stencil::ColorSeparation {

namespace {

ProcessLayersResult separate(const ImageRef& workImage, const ProcessLayersOptions& options) {
    ProcessLayersResult result;
    const ImageRef image = normalizedBGRA(workImage);
    if (!image) return result;
    const int W = image->width();
    const int H = image->height();
    const auto& bytes = image->data();
    const int bpp = image->bitsPerPixel() / 8;

    const Samples samples = samplePixels(bytes.data(), bytes.size(), W, H, image->bytesPerRow(), bpp);
    const int k = std::clamp(options.k, 1, 255);
    std::vector<PaletteColor> palette = kMeansPalette(samples.b, samples.g, samples.r, k, kMeansIterations);
    if (options.accentColors >= 1) {
        // Labels are bytes: never more than 256 colours in all.
        const int room = maxLabelColors - static_cast<int>(palette.size());
        const int maxCount = std::min({options.accentColors, maxAccentColors, room});
        if (maxCount > 0) {
            const auto accents = findAccentColors(samples.b, samples.g, samples.r, palette, maxCount);
            palette.insert(palette.end(), accents.begin(), accents.end());
        }
    }
    std::vector<RGBCenter> centers;
    centers.reserve(palette.size());
    for (const auto& p : palette) {
        centers.push_back({static_cast<float>(p[2]), static_cast<float>(p[1]), static_cast<float>(p[0])});
    }

    const int h = PixelClassifier::modeFilterScale(W, H);
    const auto cls = PixelClassifier::classifyPixels(bytes.data(), bytes.size(), W, H, image->bytesPerRow(), bpp, centers,
                                                     options.substrateToleranceDE, options.substrateRef, h);
    if (cls.labels.empty()) return result;

    std::vector<PaletteEntry> entries;
    entries.reserve(cls.indices.size());
    for (int index : cls.indices) entries.push_back(paletteEntry(index, cls.centers));
    sortLightestFirst(entries);

    const int bleed = std::clamp(options.bleedPx, 0, 40);
    const int clean = std::clamp(options.cleanVal, 0, 40);
    for (const PaletteEntry& e : entries) result.centers.push_back({e.b, e.g, e.r});
    // Each colour's mask is made and cleaned on its own, so the colours run side by side.
    result.masks.resize(entries.size());
    ParallelWork::forEach(entries.size(), [&](size_t i) {
        const PaletteEntry& e = entries[i];
        MaskBytes mask(cls.labels.size(), 0);
        for (size_t p = 0; p < mask.size(); ++p) {
            if (cls.labels[p] == e.index) mask[p] = 255;
        }
        if (clean > 0) mask = MaskCleanup::cleanMask(mask, W, H, (2 * clean + 1) * (2 * clean + 1));
        if (bleed > 0 && i > 0) mask = MaskCleanup::bleedMask(mask, W, H, bleed);
        result.masks[i] = std::move(mask);
    });
    return result;
}

}  // namespace

ProcessLayersResult processLayers(const ImageRef& workImage, const ProcessLayersOptions& options) {
    // A picture too large for the working buffers gives the empty result, like any unusable picture.
    try {
        return separate(workImage, options);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace stencil::ColorSeparation

#include "StencilCore/engine/GrabCut.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <opencv2/core.hpp>

#include "StencilCore/engine/GridMaxFlow.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil::GrabCut {
namespace {

constexpr int components = 5;
constexpr double neighbourWeight = 50;                  // γ: the weight of a link across no colour step
constexpr double sureWeight = 9 * neighbourWeight;      // λ: a sure pixel's link to its side
constexpr int rowsPerPiece = 8;                          // fixed pieces, so sums never depend on threads

bool isSubjectSide(uint8_t label) { return (label & 1) != 0; }
bool isSure(uint8_t label) { return label == SureBackground || label == SureSubject; }

// A Gaussian mixture of RGB colours (as OpenCV's grabCut keeps it: no 2π factor, which both sides share).
struct Mixture {
    double weight[components] = {};
    double mean[components][3] = {};
    double inverse[components][9] = {};
    double scale[components] = {};  // 1 / √det(Σ)

    // The density of component k at colour c, without the component's weight.
    double density(int k, const double c[3]) const {
        if (weight[k] <= 0) return 0;
        const double d0 = c[0] - mean[k][0], d1 = c[1] - mean[k][1], d2 = c[2] - mean[k][2];
        const double* v = inverse[k];
        const double m = d0 * (d0 * v[0] + d1 * v[3] + d2 * v[6]) + d1 * (d0 * v[1] + d1 * v[4] + d2 * v[7]) +
                         d2 * (d0 * v[2] + d1 * v[5] + d2 * v[8]);
        return scale[k] * std::exp(-0.5 * m);
    }
    double operator()(const double c[3]) const {
        double p = 0;
        for (int k = 0; k < components; ++k) p += weight[k] * density(k, c);
        return p;
    }
    int nearest(const double c[3]) const {
        int best = 0;
        double highest = 0;
        for (int k = 0; k < components; ++k) {
            const double p = density(k, c);
            if (p > highest) {
                highest = p;
                best = k;
            }
        }
        return best;
    }
};

// Sums for learning a mixture from the pixels assigned to its components.
struct Sums {
    double sum[components][3] = {};
    double product[components][9] = {};
    double count[components] = {};

    void add(int k, const double c[3]) {
        for (int i = 0; i < 3; ++i) {
            sum[k][i] += c[i];
            for (int j = 0; j < 3; ++j) product[k][3 * i + j] += c[i] * c[j];
        }
        count[k] += 1;
    }
    void add(const Sums& o) {
        for (int k = 0; k < components; ++k) {
            for (int i = 0; i < 3; ++i) sum[k][i] += o.sum[k][i];
            for (int i = 0; i < 9; ++i) product[k][i] += o.product[k][i];
            count[k] += o.count[k];
        }
    }
    // False when a covariance stays singular even after the small variance added for flat components.
    bool learn(Mixture& m) const {
        double total = 0;
        for (double n : count) total += n;
        if (total <= 0) return false;
        for (int k = 0; k < components; ++k) {
            const double n = count[k];
            m.weight[k] = n / total;
            if (n <= 0) continue;
            double* mu = m.mean[k];
            for (int i = 0; i < 3; ++i) mu[i] = sum[k][i] / n;
            double c[9];
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) c[3 * i + j] = product[k][3 * i + j] / n - mu[i] * mu[j];
            const auto determinant = [&] {
                return c[0] * (c[4] * c[8] - c[5] * c[7]) - c[1] * (c[3] * c[8] - c[5] * c[6]) +
                       c[2] * (c[3] * c[7] - c[4] * c[6]);
            };
            double det = determinant();
            if (det <= DBL_EPSILON) {
                // A component of (nearly) one colour: a little variance keeps it invertible.
                c[0] += 0.01;
                c[4] += 0.01;
                c[8] += 0.01;
                det = determinant();
            }
            if (!(det > DBL_EPSILON)) return false;
            double* v = m.inverse[k];
            v[0] = (c[4] * c[8] - c[5] * c[7]) / det;
            v[1] = -(c[1] * c[8] - c[2] * c[7]) / det;
            v[2] = (c[1] * c[5] - c[2] * c[4]) / det;
            v[3] = -(c[3] * c[8] - c[5] * c[6]) / det;
            v[4] = (c[0] * c[8] - c[2] * c[6]) / det;
            v[5] = -(c[0] * c[5] - c[2] * c[3]) / det;
            v[6] = (c[3] * c[7] - c[4] * c[6]) / det;
            v[7] = -(c[0] * c[7] - c[1] * c[6]) / det;
            v[8] = (c[0] * c[4] - c[1] * c[3]) / det;
            m.scale[k] = 1.0 / std::sqrt(det);
        }
        return true;
    }
};

struct Picture {
    const uint8_t* bgr;
    int w, h;
    void colour(size_t i, double c[3]) const {
        for (int k = 0; k < 3; ++k) c[k] = bgr[3 * i + size_t(k)];
    }
    double squaredStep(size_t i, size_t j) const {
        double s = 0;
        for (int k = 0; k < 3; ++k) {
            const double d = double(bgr[3 * i + size_t(k)]) - double(bgr[3 * j + size_t(k)]);
            s += d * d;
        }
        return s;
    }
};

// Calls body(begin, end) for the fixed row pieces, on all threads; each piece writes only its own slot.
template <class Body>
void forEachPiece(int h, Body&& body) {
    const size_t pieces = size_t((h + rowsPerPiece - 1) / rowsPerPiece);
    ParallelWork::forEach(pieces, [&](size_t p) {
        const int y0 = int(p) * rowsPerPiece;
        body(p, y0, std::min(h, y0 + rowsPerPiece));
    });
}

// The first models: k-means of each side's colours into the components (OpenCV's own start).
bool startModels(const Picture& pic, const std::vector<uint8_t>& labels, Mixture models[2]) {
    const size_t n = size_t(pic.w) * size_t(pic.h);
    std::vector<cv::Vec3f> samples[2];
    std::vector<size_t> index[2];
    for (size_t i = 0; i < n; ++i) {
        const int side = isSubjectSide(labels[i]) ? 1 : 0;
        samples[side].push_back(cv::Vec3f(pic.bgr[3 * i], pic.bgr[3 * i + 1], pic.bgr[3 * i + 2]));
        index[side].push_back(i);
    }
    for (int side = 0; side < 2; ++side)
        if (samples[side].size() < size_t(components)) return false;
    for (int side = 0; side < 2; ++side) {
        cv::Mat assignment;
        const cv::Mat data(int(samples[side].size()), 3, CV_32F, samples[side].data());
        cv::kmeans(data, components, assignment, cv::TermCriteria(cv::TermCriteria::COUNT, 10, 0.0), 0,
                   cv::KMEANS_PP_CENTERS);
        Sums sums;
        double c[3];
        for (size_t s = 0; s < index[side].size(); ++s) {
            pic.colour(index[side][s], c);
            sums.add(assignment.at<int>(int(s)), c);
        }
        if (!sums.learn(models[side])) return false;
    }
    return true;
}

// Each pixel to the nearest component of its side's model, and both models learnt again from that.
bool relearn(const Picture& pic, const std::vector<uint8_t>& labels, Mixture models[2]) {
    const size_t pieces = size_t((pic.h + rowsPerPiece - 1) / rowsPerPiece);
    std::vector<Sums> partial(2 * pieces);
    forEachPiece(pic.h, [&](size_t p, int y0, int y1) {
        double c[3];
        for (size_t i = size_t(y0) * size_t(pic.w); i < size_t(y1) * size_t(pic.w); ++i) {
            const int side = isSubjectSide(labels[i]) ? 1 : 0;
            pic.colour(i, c);
            partial[2 * p + size_t(side)].add(models[side].nearest(c), c);
        }
    });
    Sums sums[2];
    for (size_t p = 0; p < pieces; ++p)
        for (int side = 0; side < 2; ++side) sums[side].add(partial[2 * p + size_t(side)]);
    Mixture learnt[2];
    for (int side = 0; side < 2; ++side)
        if (!sums[side].learn(learnt[side])) return false;
    models[0] = learnt[0];
    models[1] = learnt[1];
    return true;
}

// Link weights to the left, upper left, upper and upper right neighbour of every pixel (0 where none):
// γ·exp(−β·step²), diagonals divided by √2, β from the mean squared colour step of the picture.
struct Links {
    std::vector<double> left, upLeft, up, upRight;
};

Links linksOf(const Picture& pic) {
    const int w = pic.w, h = pic.h;
    const size_t n = size_t(w) * size_t(h);
    const size_t pieces = size_t((h + rowsPerPiece - 1) / rowsPerPiece);
    std::vector<double> partial(pieces, 0);
    forEachPiece(h, [&](size_t p, int y0, int y1) {
        double s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                if (x > 0) s += pic.squaredStep(i, i - 1);
                if (y > 0) {
                    if (x > 0) s += pic.squaredStep(i, i - size_t(w) - 1);
                    s += pic.squaredStep(i, i - size_t(w));
                    if (x < w - 1) s += pic.squaredStep(i, i - size_t(w) + 1);
                }
            }
        partial[p] = s;
    });
    double total = 0;
    for (double s : partial) total += s;
    const double pairs = 4.0 * w * h - 3.0 * w - 3.0 * h + 2.0;
    const double beta = total <= DBL_EPSILON ? 0 : 1.0 / (2 * total / pairs);
    const double diagonal = neighbourWeight / std::sqrt(2.0);
    Links links;
    links.left.assign(n, 0);
    links.upLeft.assign(n, 0);
    links.up.assign(n, 0);
    links.upRight.assign(n, 0);
    forEachPiece(h, [&](size_t, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                if (x > 0) links.left[i] = neighbourWeight * std::exp(-beta * pic.squaredStep(i, i - 1));
                if (y > 0) {
                    if (x > 0) links.upLeft[i] = diagonal * std::exp(-beta * pic.squaredStep(i, i - size_t(w) - 1));
                    links.up[i] = neighbourWeight * std::exp(-beta * pic.squaredStep(i, i - size_t(w)));
                    if (x < w - 1) links.upRight[i] = diagonal * std::exp(-beta * pic.squaredStep(i, i - size_t(w) + 1));
                }
            }
    });
    return links;
}

// −log of a mixture's density, finite even where it underflows.
double cost(const Mixture& m, const double c[3]) { return -std::log(std::max(m(c), DBL_MIN)); }

// The graph of the probable pixels. Only the colour terms change from round to round (sure labels stay,
// and so do the links), so it is built once and each round's cut goes on from the flow of the last.
struct PixelGraph {
    std::vector<int> vertex;  // per pixel: its vertex, −1 for a sure pixel
    // Per vertex: its links to sure neighbours, which join the side those neighbours are fixed to.
    std::vector<double> toSureSubject, toSureBackground;
    GridMaxFlow flow{0};
};

PixelGraph graphOf(const Picture& pic, const Links& links, const std::vector<uint8_t>& labels) {
    const int w = pic.w, h = pic.h;
    const size_t n = size_t(w) * size_t(h);
    PixelGraph g;
    g.vertex.assign(n, -1);
    int count = 0;
    for (size_t i = 0; i < n; ++i)
        if (!isSure(labels[i])) g.vertex[i] = count++;
    g.toSureSubject.assign(size_t(count), 0);
    g.toSureBackground.assign(size_t(count), 0);
    g.flow = GridMaxFlow(count);
    // Every vertex fills its own slots, so the pieces need no order.
    forEachPiece(h, [&](size_t, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                const int v = g.vertex[i];
                if (v < 0) continue;
                double subject = 0, background = 0;
                // Direction d and 7 − d are opposite, as GridMaxFlow pairs them.
                const auto neighbour = [&](int d, size_t j, double weight) {
                    if (g.vertex[j] >= 0) g.flow.setHalfLink(v, d, g.vertex[j], weight);
                    else if (labels[j] == SureSubject) subject += weight;
                    else background += weight;
                };
                if (y > 0) {
                    if (x > 0) neighbour(0, i - size_t(w) - 1, links.upLeft[i]);
                    neighbour(1, i - size_t(w), links.up[i]);
                    if (x < w - 1) neighbour(2, i - size_t(w) + 1, links.upRight[i]);
                }
                if (x > 0) neighbour(3, i - 1, links.left[i]);
                if (x < w - 1) neighbour(4, i + 1, links.left[i + 1]);
                if (y < h - 1) {
                    if (x > 0) neighbour(5, i + size_t(w) - 1, links.upRight[i + size_t(w) - 1]);
                    neighbour(6, i + size_t(w), links.up[i + size_t(w)]);
                    if (x < w - 1) neighbour(7, i + size_t(w) + 1, links.upLeft[i + size_t(w) + 1]);
                }
                g.toSureSubject[size_t(v)] = subject;
                g.toSureBackground[size_t(v)] = background;
            }
    });
    return g;
}

// One minimum cut over the probable pixels; returns how many labels changed.
size_t cut(const Picture& pic, PixelGraph& g, const Mixture models[2], std::vector<uint8_t>& labels,
           const CancellationToken& cancel, bool& stopped) {
    const int w = pic.w, h = pic.h;
    const size_t n = size_t(w) * size_t(h);
    if (g.flow.vertexCount() == 0) return 0;
    // The terminal links: the colour costs and the links to sure neighbours.
    forEachPiece(h, [&](size_t, int y0, int y1) {
        double c[3];
        for (size_t i = size_t(y0) * size_t(w); i < size_t(y1) * size_t(w); ++i) {
            const int v = g.vertex[i];
            if (v < 0) continue;
            pic.colour(i, c);
            g.flow.setTerminals(v, cost(models[0], c) + g.toSureSubject[size_t(v)],
                                cost(models[1], c) + g.toSureBackground[size_t(v)]);
        }
    });
    if (cancel.isCancelled()) {
        stopped = true;
        return 0;
    }
    g.flow.maxFlow();
    size_t changed = 0;
    for (size_t i = 0; i < n; ++i) {
        if (g.vertex[i] < 0) continue;
        const uint8_t label = g.flow.inSourceSegment(g.vertex[i]) ? ProbableSubject : ProbableBackground;
        changed += label != labels[i];
        labels[i] = label;
    }
    return changed;
}

}  // namespace

Outcome refine(const uint8_t* bgr, int w, int h, std::vector<uint8_t>& labels, const Options& options,
               const CancellationToken& cancel) {
    Outcome outcome;
    if (!bgr || w < 2 || h < 2 || labels.size() != size_t(w) * size_t(h) || cancel.isCancelled()) return outcome;
    if (size_t(w) * size_t(h) >= size_t(GridMaxFlow::vertexLimit)) return outcome;  // beyond the max-flow's int32 slots
    const Picture pic{bgr, w, h};
    Mixture models[2];
    cv::theRNG() = cv::RNG(options.seed);  // thread-local: keeps the k-means starts repeatable
    try {
        if (!startModels(pic, labels, models)) return outcome;
    } catch (const cv::Exception&) {
        return outcome;
    }
    if (cancel.isCancelled()) return outcome;
    PixelGraph graph = graphOf(pic, linksOf(pic), labels);
    const int rounds = std::max(1, options.rounds);
    for (int round = 0; round < rounds; ++round) {
        if (cancel.isCancelled() || !relearn(pic, labels, models) || cancel.isCancelled()) return outcome;
        bool stopped = false;
        const size_t changed = cut(pic, graph, models, labels, cancel, stopped);
        if (stopped) return outcome;
        outcome.rounds = round + 1;
        if (round > 0 && double(changed) <= options.settledShare * double(w) * double(h)) break;
    }
    outcome.ok = true;
    return outcome;
}

}  // namespace stencil::GrabCut

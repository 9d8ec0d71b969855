/*
 * Makes square noise textures pixel by pixel and tiles them over a widget. An integer hash gives
 * each lattice point a fixed value, tileNoise blends neighbouring values smoothly, and brightness
 * mixes several such layers into one factor that scales the ground's base colour. backdropTexture
 * keeps finished images in a process-wide cache, and the widget keeps a pixmap for each image it
 * has painted, found by the image's address. The noise periods are whole numbers so that a tile
 * meets itself at its edges.
 */
#include "kit/SubstrateBackdrop.h"

#include <QColorSpace>
#include <QHash>
#include <QPainter>
#include <cmath>
#include <memory>
#include <numbers>

#include "kit/Preferences.h"

using stencil::SubstrateBackground;

// The inputs become unsigned before the multiplications, so negative coordinates and large
// products wrap modulo 2^64 instead of overflowing a signed type. Changing a constant or a shift
// changes every texture.
uint64_t latticeHash(int64_t x, int64_t y, int64_t seed)
{
    uint64_t h = uint64_t(x) * 374761393ULL + uint64_t(y) * 668265263ULL + uint64_t(seed) * 2147483647ULL;
    h = (h ^ (h >> 13)) * 1274126177ULL;
    return h;
}

// Keeps the low 24 bits and divides by 16777215, the largest 24-bit number, so both 0 and 1 can
// occur.
double latticeValue(int64_t x, int64_t y, int64_t seed)
{
    const uint64_t h = latticeHash(x, y, seed);
    return double((h ^ (h >> 16)) & 0xFFFFFFULL) / 16777215.0;
}

namespace {

// The % operator keeps the sign of the dividend, so a negative remainder is lifted by one period:
// index -1 with period 8 gives -1, then 7. The period must not be zero.
int64_t wrap(int64_t index, int period)
{
    const int64_t r = index % period;
    return r < 0 ? r + period : r;
}

struct ColourFactors {
    double red, green, blue;
};

// The share of 255 each channel has where the brightness is 1; white then gives 237, 230, 216.
ColourFactors factorsOf(BackdropKind kind)
{
    switch (kind) {
    case BackdropKind::white: return {237.0 / 255.0, 230.0 / 255.0, 216.0 / 255.0};
    case BackdropKind::black: return {0.1, 0.1, 0.1};
    case BackdropKind::wood: return {0.8, 0.66, 0.47};
    case BackdropKind::walnut: return {0.43, 0.3, 0.2};
    case BackdropKind::metal: return {0.7, 0.71, 0.73};
    case BackdropKind::canvas: return {0.93, 0.91, 0.86};
    }
    return {1, 1, 1};
}

// NaN is caught first because clamp would let it through and converting it to uchar is undefined.
// The fraction is cut off, not rounded: 25.9 gives 25.
uchar channel(double value)
{
    if (std::isnan(value)) return 255;
    return uchar(std::clamp(value, 0.0, 255.0));
}

// Here N is smooth noise over the whole tile and H a separate value for each pixel. Each layer has
// its own seed, so that layers do not repeat one another. Wood and walnut share one pattern and
// differ only in their colour factors.
double brightness(BackdropKind kind, int weavePeriod, int x, int y, int side)
{
    const double u = double(x) / side;
    const double v = double(y) / side;
    auto N = [u, v](int px, int py, int64_t seed) { return tileNoise(px, py, seed, u, v); };
    auto H = [x, y](int64_t seed) { return latticeValue(x, y, seed); };
    constexpr double twoPi = 2 * std::numbers::pi;
    switch (kind) {
    case BackdropKind::wood:
    case BackdropKind::walnut: {
        const double bend = N(2, 3, 1) * 0.55 + N(5, 8, 2) * 0.25 + N(12, 40, 8) * 0.06;
        // The term v * 26 makes 26 whole turns down the tile, so the rings join at its edge, while
        // bend makes them wavy. The sine is moved into 0 to 1 before pow, since a negative base
        // with the exponent 1.6 gives NaN.
        const double ring = std::pow(std::sin((bend * 5 + v * 26) * twoPi) * 0.5 + 0.5, 1.6);
        return (N(18, 192, 4) - 0.5) * 0.07 + ((ring - 0.4) * 0.2 + 1 + (N(10, 512, 3) - 0.5) * 0.12);
    }
    case BackdropKind::canvas: {
        const int p = weavePeriod;
        const int cx = x / p, cy = y / p;
        const int fx = x % p, fy = y % p;
        // Half a sine arch across the cell, sampled at pixel centres: with p = 4 it runs 0.38,
        // 0.92, 0.92, 0.38, so a thread is brightest along its middle.
        const double sx = std::sin((fx + 0.5) * std::numbers::pi / p);
        const double sy = std::sin((fy + 0.5) * std::numbers::pi / p);
        // Cells alternate like a chessboard. An even cell shows a vertical thread, arched over x
        // and shaded by its column; an odd one shows a horizontal thread, shaded by its row. A
        // thread therefore keeps one shade along its whole length.
        const bool even = (cx + cy) % 2 == 0;
        const double main = even ? sx : sy;
        const double cross = even ? sy : sx;
        const double shade = even ? latticeValue(cx, 0, 11) : latticeValue(0, cy, 12);
        return main * 0.22 + 0.8 + cross * 0.04 + (shade - 0.5) * 0.1 + (N(40, 40, 13) - 0.5) * 0.07;
    }
    case BackdropKind::black:
        return (N(256, 256, 32) - 0.5) * 0.22 + ((N(5, 5, 31) - 0.5) * 0.18 + 1) + (H(33) - 0.5) * 0.12;
    case BackdropKind::metal:
        // Few cells across and many down stretch the noise into horizontal streaks.
        return (N(2, 3, 7) - 0.5) * 0.07 + ((N(4, 256, 5) - 0.5) * 0.07 + 1 + (N(10, 128, 6) - 0.5) * 0.05);
    case BackdropKind::white: {
        const double m = std::max(N(64, 8, 22), N(8, 64, 23));
        double o = (N(256, 256, 24) - 0.5) * 0.03 + ((m - 0.6) * 0.025 + ((N(6, 6, 21) - 0.5) * 0.035 + 1));
        const double s = H(25);
        if (s > 0.9993) o -= 0.22;       // a rare dark fleck
        else if (s < 0.0006) o += 0.03;  // a rare light fleck
        return o;
    }
    }
    return 1;
}

}  // namespace

// Blends the four lattice values around the point. Wrapping the indices makes the last cell end on
// the first lattice line: with periodX 4 and u = 0.9375, fx is 3.75, so columns 3 and 0 are mixed.
// Both periods must be positive.
double tileNoise(int periodX, int periodY, int64_t seed, double u, double v)
{
    const double fx = u * periodX;
    const double fy = v * periodY;
    const int64_t x0 = int64_t(std::floor(fx));
    const int64_t y0 = int64_t(std::floor(fy));
    const int64_t i0 = wrap(x0, periodX), i1 = wrap(x0 + 1, periodX);
    const int64_t j0 = wrap(y0, periodY), j1 = wrap(y0 + 1, periodY);
    const double q00 = latticeValue(i0, j0, seed);
    const double q10 = latticeValue(i1, j0, seed);
    const double q01 = latticeValue(i0, j1, seed);
    const double q11 = latticeValue(i1, j1, seed);
    const double tx = fx - double(x0);
    const double ty = fy - double(y0);
    // This curve is flat at 0 and 1, so no crease shows along the lattice lines; tx = 0.75 becomes
    // 0.84375.
    const double sx = tx * tx * (3 - 2 * tx);
    const double sy = ty * ty * (3 - 2 * ty);
    const double bottom = sx * (q10 - q00) + q00;
    const double top = (q11 - q01) * sx + q01;
    return (top - bottom) * sy + bottom;
}

QImage makeBackdropTexture(BackdropKind kind, int weavePeriod)
{
    // 480 divides by the weave periods 4, 6 and 10 into an even number of cells (120, 80, 48), so
    // the chessboard of threads continues across the tile's edge.
    const int side = kind == BackdropKind::canvas ? 480 : 512;
    const int period = std::max(1, weavePeriod);
    QImage image(side, side, QImage::Format_RGBX8888);
    image.setColorSpace(QColorSpace::SRgb);
    const ColourFactors factors = factorsOf(kind);
    for (int y = 0; y < side; ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double o = brightness(kind, period, x, y, side);
            row[4 * x + 0] = channel(o * factors.red * 255);
            row[4 * x + 1] = channel(o * factors.green * 255);
            row[4 * x + 2] = channel(o * factors.blue * 255);
            row[4 * x + 3] = 255;
        }
    }
    return image;
}

// Only canvas depends on the weave, so the other grounds share one cached image for all weave
// values.
QString backdropTextureKey(SubstrateBackground substrate, int weave)
{
    switch (substrate) {
    case SubstrateBackground::white: return QStringLiteral("white");
    case SubstrateBackground::black: return QStringLiteral("black");
    case SubstrateBackground::wood: return QStringLiteral("wood");
    case SubstrateBackground::walnut: return QStringLiteral("walnut");
    case SubstrateBackground::metal: return QStringLiteral("metal");
    case SubstrateBackground::canvas: return QStringLiteral("canvas") + QString::number(weave);
    case SubstrateBackground::custom: return QString();
    }
    return QString();
}

const QImage* backdropTexture(SubstrateBackground substrate, int weave)
{
    const QString key = backdropTextureKey(substrate, weave);
    if (key.isEmpty()) return nullptr;
    // Main thread only; images stay where they are once made.
    static auto* cache = new QHash<QString, std::shared_ptr<const QImage>>;
    if (const auto found = cache->constFind(key); found != cache->constEnd()) return found->get();
    // Weave 0 gives 4 pixels per cell and 2 gives 10; any other number counts as the middle size,
    // 6.
    const int weavePeriod = weave == 0 ? 4 : weave == 2 ? 10 : 6;
    BackdropKind kind = BackdropKind::white;
    switch (substrate) {
    case SubstrateBackground::black: kind = BackdropKind::black; break;
    case SubstrateBackground::wood: kind = BackdropKind::wood; break;
    case SubstrateBackground::walnut: kind = BackdropKind::walnut; break;
    case SubstrateBackground::metal: kind = BackdropKind::metal; break;
    case SubstrateBackground::canvas: kind = BackdropKind::canvas; break;
    default: break;
    }
    // The cache holds a pointer to the image, so a growing table moves the pointer and not the
    // image. Callers may keep the returned address, and paintEvent uses it as a key.
    auto image = std::make_shared<const QImage>(makeBackdropTexture(kind, weavePeriod));
    cache->insert(key, image);
    return image.get();
}

SubstrateBackdrop::SubstrateBackdrop(SubstrateBackground substrate, const QColor& flat, QWidget* parent)
    : QWidget(parent), substrate_(substrate), flat_(flat)
{
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // rectangle in both of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(canvasWeaveKey)) update();
    });
}

void SubstrateBackdrop::setSubstrate(SubstrateBackground substrate)
{
    substrate_ = substrate;
    update();
}

void SubstrateBackdrop::setFlat(const QColor& flat)
{
    flat_ = flat;
    update();
}

void SubstrateBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int weave = int(Preferences::shared().integerValue(QString::fromLatin1(canvasWeaveKey), 1));
    if (const QImage* texture = backdropTexture(substrate_, weave)) {
        // One texture pixel per point, repeated across the whole widget.
        // Kept past the application's end on purpose: a pixmap must not outlive the GUI it was made for.
        static auto* pixmaps = new QHash<const QImage*, QPixmap>;
        // A first lookup inserts a null pixmap, which the next line fills. The reference is good
        // only until the table changes again, so it is used at once.
        QPixmap& tile = (*pixmaps)[texture];
        if (tile.isNull()) tile = QPixmap::fromImage(*texture);
        painter.drawTiledPixmap(rect(), tile);
    } else {
        painter.fillRect(rect(), flat_);
    }
}

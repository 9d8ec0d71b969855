#pragma once
// A drawing context over a pixel buffer, modelled on a Core Graphics bitmap context so that drawing code
// can state its calls the same way:
// - User space starts out with the origin at the bottom-left corner of the bitmap and y pointing UP;
//   code that wants rows to run down flips it with translate(0, height) and scale(1, -1).
// - Pixel (column c, memory row r; row 0 is the top row in memory) has its centre at device point
//   (c + 0.5, height − r − 0.5).
// - With antialiasing off, a fill or stroke changes exactly the pixels whose centre lies inside the shape,
//   and sets them to exactly the current colour (when it is opaque). A centre exactly on a fill's boundary
//   is decided by the half-open rule in device space: it is inside when the shape lies to its right
//   (a left edge) or above it (a bottom edge), outside on right and top edges; so two shapes that share an
//   edge never both take a pixel. A stroke covers the centres whose distance to the path, measured in user
//   space, is at most half the line width (round caps and joins).
// - With antialiasing on, coverage is estimated from 4 × 4 samples per pixel.
// - Everything is composited source-over in premultiplied colour.

#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"

namespace stencil {

enum class Interpolation { Default, None, Low, Medium, High };

struct Color {
    double r = 0, g = 0, b = 0, a = 1;
    static Color gray(double v, double a = 1) { return {v, v, v, a}; }
};

class Bitmap {
public:
    // A bitmap with its own zero-filled memory. Fails (no value) for a side that is not positive, a size
    // above 2^31 bytes, or the layout RGBAStraightLast (drawing contexts are premultiplied or opaque).
    static std::optional<Bitmap> create(int width, int height, PixelLayout layout);
    // A bitmap that draws into caller memory of at least bytesPerRow × height bytes (bytesPerRow 0:
    // tightly packed). The memory must outlive the bitmap.
    static std::optional<Bitmap> create(int width, int height, PixelLayout layout, uint8_t* memory, int bytesPerRow);

    Bitmap(Bitmap&&) noexcept = default;
    Bitmap& operator=(Bitmap&&) noexcept = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int bytesPerRow() const { return bytesPerRow_; }
    PixelLayout layout() const { return layout_; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }

    // Graphics state.
    void setFillColor(const Color& c) { state_.fill = c; }
    void setFillColor(double r, double g, double b, double a = 1) { state_.fill = {r, g, b, a}; }
    void setFillGray(double v, double a = 1) { state_.fill = Color::gray(v, a); }
    void setStrokeColor(const Color& c) { state_.stroke = c; }
    void setStrokeColor(double r, double g, double b, double a = 1) { state_.stroke = {r, g, b, a}; }
    void setStrokeGray(double v, double a = 1) { state_.stroke = Color::gray(v, a); }
    void setLineWidth(double w) { state_.lineWidth = w; }
    void setShouldAntialias(bool on) { state_.antialias = on; }
    void setInterpolationQuality(Interpolation q) { state_.interpolation = q; }
    void translate(double dx, double dy) { state_.ctm = state_.ctm.translatedBy(dx, dy); }
    void scale(double sx, double sy) { state_.ctm = state_.ctm.scaledBy(sx, sy); }
    void concat(const AffineTransform& t) { state_.ctm = t.concatenated(state_.ctm); }
    const AffineTransform& ctm() const { return state_.ctm; }
    void saveGState() { saved_.push_back(state_); }
    void restoreGState();

    // Drawing.
    void fillRect(const Rect& rect);
    void fillPath(const Path& path);  // even-odd rule
    void strokePath(const Path& path);
    // Draws `image` scaled into `rect` (user space), upright in an unflipped context: the image's top row
    // lands at the rectangle's maximum y. Uses the interpolation quality of the state (None: nearest
    // pixel; otherwise bilinear, averaged over the source footprint when shrinking).
    void drawImage(const Image& image, const Rect& rect);
    void drawImage(const Image& image, const Rect& rect, Interpolation quality);

    // A copy of the pixels as an image in the bitmap's layout.
    ImageRef makeImage() const;

private:
    Bitmap(int w, int h, PixelLayout layout, int bpr, uint8_t* data, std::vector<uint8_t> own);

    struct State {
        AffineTransform ctm;
        Color fill{0, 0, 0, 1};
        Color stroke{0, 0, 0, 1};
        double lineWidth = 1;
        bool antialias = true;
        Interpolation interpolation = Interpolation::Default;
    };

    // Composites a premultiplied source colour scaled by coverage (0..1) over pixel (c, r).
    void blend(int c, int r, double pr, double pg, double pb, double pa, double coverage);
    void fillPolylines(const std::vector<Polyline>& devicePolylines, const Color& color);

    int width_ = 0;
    int height_ = 0;
    PixelLayout layout_ = PixelLayout::Gray;
    int bytesPerRow_ = 0;
    uint8_t* data_ = nullptr;
    std::vector<uint8_t> own_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace stencil

#pragma once
// The painting ground behind the preview: a seamlessly tiling texture made from integer-hash value noise
// (white, black, wood, walnut, metal, canvas in three weave sizes), or a flat colour for a custom ground.
// Each texture is made once per process and kept.

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "StencilCore/model/StencilEnums.h"

inline constexpr const char* canvasWeaveKey = "canvasWeave";

enum class BackdropKind { white, black, wood, walnut, metal, canvas };

// 64-bit wrap-around lattice hash and its value in [0, 1].
uint64_t latticeHash(int64_t x, int64_t y, int64_t seed);
double latticeValue(int64_t x, int64_t y, int64_t seed);
// Value noise repeating with period 1 in u and v over a px × py lattice; in [0, 1].
double tileNoise(int periodX, int periodY, int64_t seed, double u, double v);

// One texture: 480 × 480 pixels for canvas, 512 × 512 otherwise; red, green, blue and a filler byte of 255.
QImage makeBackdropTexture(BackdropKind kind, int weavePeriod);
// The cache key of a ground ("white" … "metal", "canvas" + weave); empty for custom.
QString backdropTextureKey(stencil::SubstrateBackground substrate, int weave);
// The cached texture of a ground; nothing for custom. The same ground and weave give the same image object.
const QImage* backdropTexture(stencil::SubstrateBackground substrate, int weave);

// Fills itself with the ground's texture repeated at its own size, or with `flat`. Follows the stored
// "canvasWeave" (default 1).
class SubstrateBackdrop final : public QWidget {
    Q_OBJECT
public:
    SubstrateBackdrop(stencil::SubstrateBackground substrate, const QColor& flat, QWidget* parent = nullptr);
    void setSubstrate(stencil::SubstrateBackground substrate);
    void setFlat(const QColor& flat);
    stencil::SubstrateBackground substrate() const { return substrate_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    stencil::SubstrateBackground substrate_;
    QColor flat_;
};

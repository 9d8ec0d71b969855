#pragma once
// The four aids the preview draws over the picture, computed from the project: the red tint of the
// background while the mask brush is on, the picture with its background cut out, the marks of film webs
// too thin to hold, and the weeding lines of the adhesive film.
//
// The three images are computed in the background on copied inputs (newest request wins) and kept in the
// window state (`maskOverlay`, `previewCutout`, `thinImage`, `weedSegments`, with their task slots) until
// their inputs change; painting only draws them. The refresher follows the view model and the window
// state by itself and emits `changed()` when an image or the weeding lines change.

#include <QImage>
#include <QObject>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/geometry/WeedingLines.h"
#include "StencilCore/model/Mask.h"
#include "viewmodel/BackgroundTask.h"

class ContentViewState;
class StencilProjectViewModel;
namespace stencil {
class StencilLayer;
}

namespace PreviewOverlayMath {
// The background-mask grow (reference pixels of 0.25 mm) in work pixels, halves away from zero; factor 1
// without a positive motif width or work width.
int workPixelGrow(int backgroundMaskGrow, double motifWidthMM, int workWidth);
// Radius of the thin-web test: half the web width in work pixels, rounded; 1 below 2.
int thinSpotRadius(int workWidth, double motifWidthMM, double thinMM);
// Part B is shown for a layer only in split mode, with the "Teil B" switch on and a layer that has one.
bool showsPartB(bool partBSelected, bool splitMode, const stencil::StencilLayer& layer);
// Red tint of the background (mask byte 0), premultiplied, over a transparent subject. Null for a mask
// of the wrong size.
QImage maskTint(const stencil::MaskBytes& mask, int width, int height);
// The work image with every background pixel (mask byte 0) fully transparent.
QImage cutout(const QImage& work, const stencil::MaskBytes& mask);
}  // namespace PreviewOverlayMath

class PreviewOverlayRefresh final : public QObject {
    Q_OBJECT
public:
    PreviewOverlayRefresh(StencilProjectViewModel& projectVM, ContentViewState& state, QObject* parent = nullptr);

    const QImage& maskOverlay() const;
    const QImage& previewCutout() const;
    const QImage& thinImage() const;
    const std::vector<stencil::WeedingSegment>& weedSegments() const;

    void refreshMaskOverlay();
    void refreshPreviewCutout();
    void refreshThinOverlay();
    void recomputeWeedSegments();
    // The weeding-line parameters of the current settings (grid and gap clamped, minimum length 8 mm).
    stencil::StencilExporter::WeedingParameters weedingParameters() const;

signals:
    void changed();

private:
    void onStateChanged();
    // How the subject mask is made in this window's project.
    stencil::SubjectMaskOptions subjectMaskOptions() const;
    // Stores `value` through `setter` unless both it and the current image are empty.
    void setImage(const QImage& current, void (ContentViewState::*setter)(QImage), QImage value);

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;

    // The state values whose change starts a refresh, as last seen.
    struct Seen {
        int maskBrushMode = 0;
        double motifWidthMM = 0;
        double frameMarginMM = 0;
        bool thinWarning = false;
        double thinMM = 0;
        bool isPartBSelected = false;
        bool operator==(const Seen&) const = default;
    } seen_;
    Seen current() const;
};

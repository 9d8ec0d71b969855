#include "StencilCore/model/FormatLayout.h"

namespace stencil {

FormatLayout FormatLayout::compute(double motifW, double motifH, double formatW, double formatH,
                                   double frameMarginMM, double passmarkRadiusMM, bool passmarks) {
    FormatLayout layout;
    layout.formatRect = Rect{(motifW - formatW) / 2, (motifH - formatH) / 2, formatW, formatH};

    if (passmarks) {
        const double h = frameMarginMM / 2;
        layout.passmarkCenters = {
            Point{-h, -h},
            Point{motifW + h, -h},
            Point{-h, motifH + h},
            Point{motifW + h, motifH + h},
        };
    }

    // A mark fits when its centre lies in the format shrunk by the radius; the 0.01 mm slack
    // keeps a mark that just touches the edge inside.
    const double inset = passmarkRadiusMM - 0.01;
    const Rect inner = layout.formatRect.insetBy(inset, inset);
    for (const Point& c : layout.passmarkCenters) {
        if (!inner.contains(c)) {
            layout.passmarksOutside = true;
            break;
        }
    }

    layout.motifOutside = (formatW + 0.01 < motifW) || (formatH + 0.01 < motifH);
    return layout;
}

} // namespace stencil

/*
 * Stores each written value unchecked and then sends two signals, the value's own one first and
 * changed second. Since equal values are announced too, a listener that writes the same value back
 * from its slot would call itself without end.
 */
#include "sidebar/SidebarBoundValues.h"

SidebarBoundValues::SidebarBoundValues(QObject* parent) : QObject(parent) {}

// decltype takes the parameter type from the field, so field and declared setter must agree in
// type.
#define PELLMOR_BOUND_SETTER(Setter, member, signal) \
    void SidebarBoundValues::Setter(decltype(member) value) \
    { \
        member = value; \
        emit signal(); \
        emit changed(); \
    }

PELLMOR_BOUND_SETTER(setMotifWidthMM, motifWidthMM_, motifWidthMMChanged)
PELLMOR_BOUND_SETTER(setFrameMarginMM, frameMarginMM_, frameMarginMMChanged)
PELLMOR_BOUND_SETTER(setPassmarkSizeMM, passmarkSizeMM_, passmarkSizeMMChanged)
PELLMOR_BOUND_SETTER(setHoleDiameterMM, holeDiameterMM_, holeDiameterMMChanged)
PELLMOR_BOUND_SETTER(setPassmarkTypeHole, passmarkTypeHole_, passmarkTypeHoleChanged)
PELLMOR_BOUND_SETTER(setSelectedSubstrate, selectedSubstrate_, selectedSubstrateChanged)
PELLMOR_BOUND_SETTER(setBridgeToolActive, isBridgeToolActive_, bridgeToolActiveChanged)
PELLMOR_BOUND_SETTER(setShowContourPreview, showContourPreview_, showContourPreviewChanged)
PELLMOR_BOUND_SETTER(setShowColorOverlay, showColorOverlay_, showColorOverlayChanged)
#undef PELLMOR_BOUND_SETTER

void SidebarBoundValues::setSelectedPreset(const stencil::MaterialPreset& value)
{
    // Copied before the assignment, because the signal has to carry the old preset while
    // selectedPreset() already returns the new one.
    const stencil::MaterialPreset previous = selectedPreset_;
    selectedPreset_ = value;
    emit selectedPresetChanged(previous);
    emit changed();
}

#pragma once
// The ten values of the main window that the sidebar edits: the window owns this object, the sidebar and
// the window's own views read and write it, and every write tells both (also when the value is equal, so a
// re-chosen entry still reaches the window).

#include <QObject>

#include "StencilCore/model/MaterialPreset.h"
#include "StencilCore/model/StencilEnums.h"

class SidebarBoundValues : public QObject {
    Q_OBJECT
public:
    explicit SidebarBoundValues(QObject* parent = nullptr);

    double motifWidthMM() const { return motifWidthMM_; }
    double frameMarginMM() const { return frameMarginMM_; }
    double passmarkSizeMM() const { return passmarkSizeMM_; }
    double holeDiameterMM() const { return holeDiameterMM_; }
    bool passmarkTypeHole() const { return passmarkTypeHole_; }
    const stencil::MaterialPreset& selectedPreset() const { return selectedPreset_; }
    stencil::SubstrateBackground selectedSubstrate() const { return selectedSubstrate_; }
    bool isBridgeToolActive() const { return isBridgeToolActive_; }
    bool showContourPreview() const { return showContourPreview_; }
    bool showColorOverlay() const { return showColorOverlay_; }

    void setMotifWidthMM(double value);
    void setFrameMarginMM(double value);
    void setPassmarkSizeMM(double value);
    void setHoleDiameterMM(double value);
    void setPassmarkTypeHole(bool value);
    void setSelectedPreset(const stencil::MaterialPreset& value);
    void setSelectedSubstrate(stencil::SubstrateBackground value);
    void setBridgeToolActive(bool value);
    void setShowContourPreview(bool value);
    void setShowColorOverlay(bool value);

signals:
    void motifWidthMMChanged();
    void frameMarginMMChanged();
    void passmarkSizeMMChanged();
    void holeDiameterMMChanged();
    void passmarkTypeHoleChanged();
    // Carries the previous profile, so a listener can tell whether the choice really changed.
    void selectedPresetChanged(const stencil::MaterialPreset& previous);
    void selectedSubstrateChanged();
    void bridgeToolActiveChanged();
    void showContourPreviewChanged();
    void showColorOverlayChanged();
    // After any of the above.
    void changed();

private:
    double motifWidthMM_ = 200;
    double frameMarginMM_ = 20;
    double passmarkSizeMM_ = 8;
    double holeDiameterMM_ = 5;
    bool passmarkTypeHole_ = false;
    stencil::MaterialPreset selectedPreset_;
    stencil::SubstrateBackground selectedSubstrate_ = stencil::SubstrateBackground::white;
    bool isBridgeToolActive_ = false;
    bool showContourPreview_ = true;
    bool showColorOverlay_ = true;
};

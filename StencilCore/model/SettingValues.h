#pragma once

#include "StencilCore/model/StencilEnums.h"

#include <cstdint>
#include <string>

namespace stencil {

// The user's settings of a project with their default values: the one place the defaults are written.
// A project starts with them, the reset returns to them, and templates and project files that lack a
// value read it from here. Lengths in reference pixels of 0.25 mm where named Px/Val/Width, else in mm.
struct SettingValues {
    // Separation
    int kLayers = 3;
    double rdpEpsilon = 3.0;
    int bleedPx = 1;
    int cleanVal = 2;
    double bridgeWidth = 5.0;
    TracingEngine tracingEngine = TracingEngine::smoothFit;
    bool splitMode = true;
    bool isAdhesive = false;
    bool isBleachMode = false;
    BridgeStyle bridgeStyle = BridgeStyle::straight;
    double maxBridgeLengthMM = 0;  // 0: no limit
    SubstrateBackground substrate = SubstrateBackground::white;
    double substrateToleranceDE = 10.0;
    bool stableBridges = true;
    double bridgeMaxSpanMM = 60.0;
    bool removeBackground = false;
    int backgroundMaskGrow = 0;

    // Production
    std::string formatID = "none";  // a format catalogue id, "custom" or "none"
    bool formatLandscape = false;
    double formatCustomW = 300.0;
    double formatCustomH = 400.0;
    int subFoilCount = 1;
    double overcutMM = 0.5;
    bool enableWeedingLines = false;
    double weedingGridMM = 50.0;
    double weedingGapMM = 3.0;
    bool passmarksEnabled = true;
    bool enableEngraveText = true;
    double minWebMM = 1.2;

    // Spray simulation
    bool spraySimEnabled = false;
    double spraySoftness = 4.0;
    double sprayGrain = 0.35;
    double spraySpatter = 0.4;
    double sprayFlow = 0.9;
    std::string sprayGunID = "custom";
    uint64_t spraySeed = 1;

    // Sizes the main window holds
    double motifWidthMM = 200.0;
    double frameMarginMM = 20.0;
    double passmarkSizeMM = 8.0;
    double holeDiameterMM = 5.0;
    bool passmarkTypeHole = false;  // drill holes instead of crosses

    friend bool operator==(const SettingValues&, const SettingValues&) = default;

    // The defaults, made once.
    static const SettingValues& defaults();
};

} // namespace stencil

#include "viewmodel/ViewModelSettings.h"

#include "viewmodel/StencilProjectViewModel.h"

namespace ViewModelSettings {

stencil::SettingValues current(const StencilProjectViewModel& vm)
{
    stencil::SettingValues v;
    v.kLayers = vm.kLayers;
    v.rdpEpsilon = vm.rdpEpsilon;
    v.bleedPx = vm.bleedPx;
    v.cleanVal = vm.cleanVal;
    v.bridgeWidth = vm.bridgeWidth;
    v.tracingEngine = vm.selectedEngine();
    v.splitMode = vm.splitMode();
    v.isAdhesive = vm.isAdhesive();
    v.isBleachMode = vm.isBleachMode();
    v.bridgeStyle = vm.bridgeStyle();
    v.maxBridgeLengthMM = vm.maxBridgeLengthMM();
    v.substrate = vm.substrate();
    v.substrateToleranceDE = vm.substrateToleranceDE();
    v.stableBridges = vm.stableBridges();
    v.bridgeMaxSpanMM = vm.bridgeMaxSpanMM();
    v.removeBackground = vm.removeBackground();
    v.backgroundMaskGrow = vm.backgroundMaskGrow();
    v.formatID = vm.formatID().toStdString();
    v.formatLandscape = vm.formatLandscape();
    v.formatCustomW = vm.formatCustomW();
    v.formatCustomH = vm.formatCustomH();
    v.subFoilCount = vm.subFoilCount();
    v.overcutMM = vm.overcutMM();
    v.enableWeedingLines = vm.enableWeedingLines();
    v.weedingGridMM = vm.weedingGridMM();
    v.weedingGapMM = vm.weedingGapMM();
    v.passmarksEnabled = vm.passmarksEnabled();
    v.enableEngraveText = vm.enableEngraveText();
    v.minWebMM = vm.minWebMM();
    v.spraySimEnabled = vm.spraySimEnabled();
    v.spraySoftness = vm.spraySoftness();
    v.sprayGrain = vm.sprayGrain();
    v.spraySpatter = vm.spraySpatter();
    v.sprayFlow = vm.sprayFlow();
    v.sprayGunID = vm.sprayGunID().toStdString();
    v.spraySeed = vm.spraySeed();
    v.motifWidthMM = vm.lastMotifWidthMM;
    v.frameMarginMM = vm.lastFrameMarginMM.value_or(stencil::SettingValues::defaults().frameMarginMM);
    return v;
}

}  // namespace ViewModelSettings

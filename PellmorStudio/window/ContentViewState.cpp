/*
 * Holds the shared view values and turns every write into notifications. A plain field is stored
 * first, then its own signal goes out, then the general one, so listeners of either already read
 * the new value. Stored settings take a longer way: the setter only writes to the preferences, and
 * the signals follow when the preferences report the key. Changes of the sidebar values are passed
 * on as the general signal alone. Nothing here checks ranges or couples one field to another;
 * callers do that.
 */
#include "window/ContentViewState.h"

#include <utility>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"

ContentViewState::ContentViewState(QObject* parent) : QObject(parent)
{
    // Listeners of the general signal thus need no second connection for the sidebar values; those
    // who want one particular value must still connect to `bound`.
    connect(&bound, &SidebarBoundValues::changed, this, &ContentViewState::changed);
    // A stored setting may be written by anyone; its signal follows every write under its key.
    static const std::pair<const char*, void (ContentViewState::*)()> settingSignals[] = {
        {"scrollZoomsPreview", &ContentViewState::scrollZoomsPreviewChanged},
        {"appLanguage", &ContentViewState::appLangChanged},
        {"unitInch", &ContentViewState::unitInchChanged},
        {"showRulers", &ContentViewState::showRulersChanged},
        {"rulersWithFrame", &ContentViewState::rulersWithFrameChanged},
        {"showFormatFrame", &ContentViewState::showFormatFrameChanged},
    };
    // `this` as context object ends the connection together with this state, so the lambda cannot
    // run on a destroyed object. The table is static and therefore outlives the constructor
    // although the lambda uses it later.
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        for (const auto& [settingKey, signal] : settingSignals) {
            // A key missing from the table emits nothing, not even `changed()`. A new stored
            // setting therefore needs an entry here with exactly the key its setter writes.
            if (key == QLatin1String(settingKey)) {
                emit(this->*signal)();
                emit changed();
            }
        }
    });
}

QString ContentViewState::appLang() const { return appLanguage(); }
void ContentViewState::setAppLang(const QString& value)
{
    // No signal is emitted here, as the handler in the constructor does it; emitting here too
    // would notify listeners twice. The same holds for the other stored settings below.
    Preferences::shared().setValue(QString::fromUtf8(appLanguageKey), value);
}

// The second argument is the value used while nothing is stored. The key is spelled out in getter,
// setter and signal table, and all three must agree.
bool ContentViewState::scrollZoomsPreview() const { return Preferences::shared().boolValue(QStringLiteral("scrollZoomsPreview"), false); }
void ContentViewState::setScrollZoomsPreview(bool value) { Preferences::shared().setValue(QStringLiteral("scrollZoomsPreview"), value); }

bool ContentViewState::unitInch() const { return Preferences::shared().boolValue(QStringLiteral("unitInch"), false); }
void ContentViewState::setUnitInch(bool value) { Preferences::shared().setValue(QStringLiteral("unitInch"), value); }

bool ContentViewState::showRulers() const { return Preferences::shared().boolValue(QStringLiteral("showRulers"), false); }
void ContentViewState::setShowRulers(bool value) { Preferences::shared().setValue(QStringLiteral("showRulers"), value); }

bool ContentViewState::rulersWithFrame() const { return Preferences::shared().boolValue(QStringLiteral("rulersWithFrame"), false); }
void ContentViewState::setRulersWithFrame(bool value) { Preferences::shared().setValue(QStringLiteral("rulersWithFrame"), value); }

// Unlike the other four switches this one starts as on, so the frame shows until it is turned off.
bool ContentViewState::showFormatFrame() const { return Preferences::shared().boolValue(QStringLiteral("showFormatFrame"), true); }
void ContentViewState::setShowFormatFrame(bool value) { Preferences::shared().setValue(QStringLiteral("showFormatFrame"), value); }

// Each tool is tested on its own, since switching one on does not switch the others off. Both
// modes of the mask brush, 1 and 2, count as active.
bool ContentViewState::anyCanvasToolActive() const
{
    return bound.isBridgeToolActive() || isPipetteActive_ || isAreaToolActive_ || maskBrushMode_ != 0;
}

// Goes through the setters so that the preview hears of it. `changed()` is emitted three times,
// and at the first the zoom is already 1 while the pan is still the old one. Clearing the start
// offset keeps a later drag from continuing from a pan that no longer applies.
void ContentViewState::resetZoom()
{
    setZoomScale(1.0);
    setPanOffset(QSizeF(0, 0));
    setPanStartOffset(std::nullopt);
}

void ContentViewState::setWeedSegments(std::vector<stencil::WeedingSegment> value)
{
    weedSegments_ = std::move(value);
    emit weedSegmentsChanged();
    emit changed();
}

// The value is stored unclamped, so the caller keeps it within 0.1 to 16: passing 20 would store
// 20.
void ContentViewState::setZoomScale(double value)
{
    zoomScale_ = std::move(value);
    emit zoomScaleChanged();
    emit changed();
}

void ContentViewState::setPanOffset(QSizeF value)
{
    panOffset_ = std::move(value);
    emit panOffsetChanged();
    emit changed();
}

// Pass `std::nullopt` when no drag is in progress; a zero offset is a valid start and does not
// mean the same.
void ContentViewState::setPanStartOffset(std::optional<QSizeF> value)
{
    panStartOffset_ = std::move(value);
    emit panStartOffsetChanged();
    emit changed();
}

void ContentViewState::setIsPartBSelected(bool value)
{
    isPartBSelected_ = std::move(value);
    emit isPartBSelectedChanged();
    emit changed();
}

void ContentViewState::setSubFoilSelection(int value)
{
    subFoilSelection_ = std::move(value);
    emit subFoilSelectionChanged();
    emit changed();
}

void ContentViewState::setIsCumulativeMode(bool value)
{
    isCumulativeMode_ = std::move(value);
    emit isCumulativeModeChanged();
    emit changed();
}

void ContentViewState::setOpacityVal(double value)
{
    opacityVal_ = std::move(value);
    emit opacityValChanged();
    emit changed();
}

void ContentViewState::setCompareMode(bool value)
{
    compareMode_ = std::move(value);
    emit compareModeChanged();
    emit changed();
}

void ContentViewState::setCompareFraction(double value)
{
    compareFraction_ = std::move(value);
    emit compareFractionChanged();
    emit changed();
}

void ContentViewState::setIsDraggingCompare(bool value)
{
    isDraggingCompare_ = std::move(value);
    emit isDraggingCompareChanged();
    emit changed();
}

// Independent of the dragging flag: beginning or ending a drag means writing both.
void ContentViewState::setCompareDragStart(std::optional<double> value)
{
    compareDragStart_ = std::move(value);
    emit compareDragStartChanged();
    emit changed();
}

void ContentViewState::setThinWarning(bool value)
{
    thinWarning_ = std::move(value);
    emit thinWarningChanged();
    emit changed();
}

void ContentViewState::setThinMM(double value)
{
    thinMM_ = std::move(value);
    emit thinMMChanged();
    emit changed();
}

// A null image removes the overlay. Switching the thin-web warning off does not clear the image
// stored here.
void ContentViewState::setThinImage(QImage value)
{
    thinImage_ = std::move(value);
    emit thinImageChanged();
    emit changed();
}

void ContentViewState::setIsPipetteActive(bool value)
{
    isPipetteActive_ = std::move(value);
    emit isPipetteActiveChanged();
    emit changed();
}

void ContentViewState::setIsAreaToolActive(bool value)
{
    isAreaToolActive_ = std::move(value);
    emit isAreaToolActiveChanged();
    emit changed();
}

void ContentViewState::setAreaDrift(double value)
{
    areaDrift_ = std::move(value);
    emit areaDriftChanged();
    emit changed();
}

void ContentViewState::setAreaUseColor(bool value)
{
    areaUseColor_ = std::move(value);
    emit areaUseColorChanged();
    emit changed();
}

void ContentViewState::setAreaColor(QColor value)
{
    areaColor_ = std::move(value);
    emit areaColorChanged();
    emit changed();
}

// Changes the mode only. A family point, overlay and count from mode 3 stay until they are written
// separately.
void ContentViewState::setAreaMode(int value)
{
    areaMode_ = std::move(value);
    emit areaModeChanged();
    emit changed();
}

void ContentViewState::setBrushSize(double value)
{
    brushSize_ = std::move(value);
    emit brushSizeChanged();
    emit changed();
}

void ContentViewState::setBrushSmart(bool value)
{
    brushSmart_ = std::move(value);
    emit brushSmartChanged();
    emit changed();
}

void ContentViewState::setEditTolerance(double value)
{
    editTolerance_ = std::move(value);
    emit editToleranceChanged();
    emit changed();
}

// Replaces the whole stroke, so adding a point means passing the old points with the new one; an
// empty vector ends the stroke.
void ContentViewState::setBrushPoints(std::vector<QPointF> value)
{
    brushPoints_ = std::move(value);
    emit brushPointsChanged();
    emit changed();
}

void ContentViewState::setFamilyByHue(bool value)
{
    familyByHue_ = std::move(value);
    emit familyByHueChanged();
    emit changed();
}

void ContentViewState::setFamilyConnected(bool value)
{
    familyConnected_ = std::move(value);
    emit familyConnectedChanged();
    emit changed();
}

void ContentViewState::setFamilyTolerance(double value)
{
    familyTolerance_ = std::move(value);
    emit familyToleranceChanged();
    emit changed();
}

void ContentViewState::setFamilyPoint(std::optional<QPointF> value)
{
    familyPoint_ = std::move(value);
    emit familyPointChanged();
    emit changed();
}

// Overlay, count and point are three separate writes. A listener of `changed()` that runs between
// them sees a new overlay beside the previous count.
void ContentViewState::setFamilyOverlay(QImage value)
{
    familyOverlay_ = std::move(value);
    emit familyOverlayChanged();
    emit changed();
}

void ContentViewState::setFamilyCount(int value)
{
    familyCount_ = std::move(value);
    emit familyCountChanged();
    emit changed();
}

// Setting 0 switches the tool off but leaves the last dab and the mask overlay as they are.
void ContentViewState::setMaskBrushMode(int value)
{
    maskBrushMode_ = std::move(value);
    emit maskBrushModeChanged();
    emit changed();
}

void ContentViewState::setMaskBrushRadius(double value)
{
    maskBrushRadius_ = std::move(value);
    emit maskBrushRadiusChanged();
    emit changed();
}

void ContentViewState::setLastBrushPoint(std::optional<QPointF> value)
{
    lastBrushPoint_ = std::move(value);
    emit lastBrushPointChanged();
    emit changed();
}

void ContentViewState::setMaskOverlay(QImage value)
{
    maskOverlay_ = std::move(value);
    emit maskOverlayChanged();
    emit changed();
}

void ContentViewState::setPreviewCutout(QImage value)
{
    previewCutout_ = std::move(value);
    emit previewCutoutChanged();
    emit changed();
}

// The time alone is kept, and no timer is started here; `std::nullopt` means that no simulation is
// running.
void ContentViewState::setSimStart(std::optional<QDateTime> value)
{
    simStart_ = std::move(value);
    emit simStartChanged();
    emit changed();
}

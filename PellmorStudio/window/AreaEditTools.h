#pragma once
// The picture area-edit tools of the edit toolbar, shown while "Bild bearbeiten" is on: the four modes
// (flatten, brush, replace, colour family) with the settings of the chosen one, applying or discarding a
// colour-family selection, and taking back the last or all area edits. The controls write the window
// state; the canvas records the edits of the first three modes and marks the family selection.

#include <QAbstractButton>
#include <QColor>
#include <QMetaObject>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class ContentViewState;
class FlowLayout;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QSlider;
class SectionButton;
class SegmentedBoolPicker;
class StencilProjectViewModel;

// A button that shows a colour; a click lets the user choose another (no opacity).
class ColorWell final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    QSize sizeHint() const override;
    // How the colour is chosen; replaceable so that tests run without the dialog. Invalid: cancelled.
    std::function<QColor(const QColor& current, QWidget* parent)> chooseColor;

signals:
    void colorChosen(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

class AreaEditTools final : public QWidget {
    Q_OBJECT
public:
    AreaEditTools(StencilProjectViewModel& projectVM, ContentViewState& state,
                  std::function<void()> onTriggerRecalculate, QWidget* parent = nullptr);

    // [r, g, b] of a colour in sRGB, each rounded to a whole byte; [255, 0, 0] for a colour without one.
    static std::vector<int64_t> rgbBytes(const QColor& color);

    // Records the pending colour-family selection as an area edit, rebuilds the picture and separates
    // again. Nothing without a selection.
    void applyFamilySelection();
    void discardFamilySelection();
    // Remove the newest / every area edit, rebuild the picture, then separate again.
    void takeBackLast();
    void takeBackAll();

    // Re-reads the state and the texts.
    void refresh();

    // The controls, for tests.
    QAbstractButton* modeSegment(int mode) const;
    SegmentedBoolPicker* familyKindPicker() const { return familyKind_; }
    QCheckBox* familyConnectedCheck() const { return familyConnected_; }
    QSlider* familyToleranceSlider() const { return familyTolerance_; }
    QLabel* familyToleranceValue() const { return familyToleranceValue_; }
    QSlider* driftSlider() const { return drift_; }
    QSlider* brushSizeSlider() const { return brushSize_; }
    QLabel* brushSizeValue() const { return brushSizeValue_; }
    QCheckBox* brushSmartCheck() const { return brushSmart_; }
    QSlider* editToleranceSlider() const { return editTolerance_; }
    QCheckBox* useColorCheck() const { return useColor_; }
    ColorWell* colorWell() const { return colorWell_; }
    QLabel* familyCountLabel() const { return familyCountText_; }
    SectionButton* applyButton() const { return apply_; }
    SectionButton* discardButton() const { return discard_; }
    QLabel* clickHint() const { return clickHint_; }
    SectionButton* takeBackLastButton() const { return takeBackLast_; }
    SectionButton* takeBackAllButton() const { return takeBackAll_; }

private:
    // The controls shown in `mode` with these settings. The row keeps room for every such set, so that
    // choosing a mode or a setting never changes its height.
    struct ShownSettings {
        bool familySelection = false;
        bool brushSmart = false;
        bool useColor = false;
    };
    QSet<const QWidget*> controlsShownIn(int mode, ShownSettings settings) const;
    void connectReactions();
    void recomputeFamilyPreview();
    // Starts `edit` (which replays the area edits) and separates again once the rebuilt picture is shown.
    void rebuildThenRecalculate(const std::function<void()>& edit);

    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    std::function<void()> onTriggerRecalculate_;
    QMetaObject::Connection pendingReplay_;

    FlowLayout* flow_;
    QButtonGroup* modes_;
    QWidget* modeRow_;
    SegmentedBoolPicker* familyKind_;
    QCheckBox* familyConnected_;
    QWidget* familyToleranceRow_;
    QLabel* familyToleranceTitle_;
    QSlider* familyTolerance_;
    QLabel* familyToleranceValue_;
    QWidget* driftRow_;
    QLabel* driftTitle_;
    QSlider* drift_;
    QWidget* brushSizeRow_;
    QLabel* brushSizeTitle_;
    QSlider* brushSize_;
    QLabel* brushSizeValue_;
    QCheckBox* brushSmart_;
    QWidget* editToleranceRow_;
    QLabel* editToleranceTitle_;
    QSlider* editTolerance_;
    QCheckBox* useColor_;
    ColorWell* colorWell_;
    QWidget* familySelectionRow_;
    QLabel* familyCountText_;
    SectionButton* apply_;
    SectionButton* discard_;
    QLabel* clickHint_;
    SectionButton* takeBackLast_;
    SectionButton* takeBackAll_;

    // The values the reactions compare with, so that each runs on a real change only.
    struct WatchedValues {
        int areaMode = 0;
        bool familyByHue = true;
        bool familyConnected = false;
        double familyTolerance = 20;
    };
    WatchedValues watched_;
    bool refreshing_ = false;
};

#pragma once
// A sidebar panel on a fresh view model and fresh libraries, with the recompute callback counted.

#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <memory>

#include "PickerDriver.h"
#include "QtPrinters.h"

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/MaterialPresetManager.h"
#include "StencilCore/model/PaletteManager.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "kit/CollapsibleBox.h"
#include "kit/Preferences.h"
#include "kit/UniformMenuPicker.h"
#include "viewmodel/StencilProjectViewModel.h"

struct SidebarFixture {
    // `segmenter` finds the subject for the background removal (null: the engine's default).
    explicit SidebarFixture(std::shared_ptr<const stencil::ForegroundSegmenter> segmenter = nullptr)
        : vm(store, std::move(segmenter))
    {
        for (const char* key : {"showSidebarExtras", "showSidebarSpray", "showSidebarWerkstatt", "unitInch",
                                "canvasWeave"})
            Preferences::shared().remove(QString::fromUtf8(key));
        // The panel is checked in German, whatever the machine's languages are.
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
        palettes = std::make_unique<stencil::PaletteManager>(store);
        materials = std::make_unique<stencil::MaterialPresetManager>(store);
        SidebarCallbacks callbacks;
        callbacks.onTriggerRecalculate = [this] { ++recomputes; };
        callbacks.onPickImage = [this] { ++picks; };
        callbacks.onResetZoom = [this] { ++zoomResets; };
        panel = std::make_unique<SidebarControlsView>(vm, *palettes, *materials, bound, callbacks, &store);
        panel->resize(320, 900);
    }

    // Opens the box of `id` and shows the panel, so that every row of it has a size.
    void open(const char* id)
    {
        QSet<QString> ids = panel->openSections();
        ids.insert(QString::fromUtf8(id));
        panel->setOpenSections(ids);
        show();
    }

    void show()
    {
        panel->show();
        panel->refreshNow();
        QApplication::processEvents();
    }

    // Chooses entry `index` of a picker as a user does: opens its menu and clicks the entry.
    static void choose(UniformMenuPicker* picker, int index) { choosePickerEntry(picker, index); }

    template <class T>
    T* find(const char* name) const
    {
        return panel->findChild<T*>(QString::fromUtf8(name));
    }

    stencil::InMemoryPreferencesStore store;
    StencilProjectViewModel vm;
    std::unique_ptr<stencil::PaletteManager> palettes;
    std::unique_ptr<stencil::MaterialPresetManager> materials;
    SidebarBoundValues bound;
    std::unique_ptr<SidebarControlsView> panel;
    int recomputes = 0;
    int picks = 0;
    int zoomResets = 0;
};

// Centre of a slider's handle, where a drag starts.
inline QPoint sliderHandleCenter(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// Writes a stored setting as the view menu does.
inline void setStored(const char* key, const QJsonValue& value) { Preferences::shared().setValue(QString::fromUtf8(key), value); }

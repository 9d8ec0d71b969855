#pragma once
// A sidebar panel on a fresh view model and fresh libraries, with the recompute callback counted.

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <memory>

#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/MaterialPresetManager.h"
#include "StencilCore/model/PaletteManager.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/SidebarSectionBox.h"
#include "viewmodel/StencilProjectViewModel.h"

struct SidebarFixture {
    SidebarFixture()
    {
        QSettings().clear();
        palettes = std::make_unique<stencil::PaletteManager>(store);
        materials = std::make_unique<stencil::MaterialPresetManager>(store);
        SidebarCallbacks callbacks;
        callbacks.onTriggerRecalculate = [this] { ++recomputes; };
        callbacks.onPickImage = [this] { ++picks; };
        callbacks.onResetZoom = [this] { ++zoomResets; };
        panel = std::make_unique<SidebarControlsView>(vm, *palettes, *materials, bound, callbacks, store);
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

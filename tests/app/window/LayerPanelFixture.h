/*
 * Gives each test a working panel and short ways to both sides of it: list() and row() reach the
 * widgets, while order() and hexOf() read the view model. A test fills `vm`, calls show() and acts
 * on the widgets, then calls settle() before it reads them, because the panel refreshes later than
 * the model changes. Preferences are shared by the whole process, so they are set on the way in
 * and put back on the way out.
 */
#pragma once
// The right-hand column on its own: a fresh view model and palette library, the window's bound values
// with the first built-in material profile, and the panel 290 wide, in German and millimetres.

#include <QApplication>
#include <QTest>
#include <memory>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/MaterialPreset.h"
#include "StencilCore/model/PaletteManager.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/LayerListModel.h"
#include "window/LayerListView.h"
#include "window/LayerOrderPanel.h"
#include "window/LayerRow.h"
#include "window/MainWindow.h"
#include "window/ProjectDataSection.h"

struct LayerPanelFixture {
    explicit LayerPanelFixture(const char* language = "de")
    {
        Preferences::shared().remove(QStringLiteral("unitInch"));
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(language));
        bound.setSelectedPreset(stencil::MaterialPreset::standardDefaults().front());
        panel = std::make_unique<LayerOrderPanel>(vm, palettes, bound);
        panel->resize(MainWindow::rightColumnWidth, 760);
    }
    ~LayerPanelFixture()
    {
        // The panel goes first, so it can't react to the preference changes below.
        panel.reset();
        Preferences::shared().remove(QStringLiteral("unitInch"));
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    }

    void show()
    {
        panel->show();
        QApplication::setActiveWindow(panel.get());
        QTest::qWaitForWindowActive(panel.get());
        settle();
    }

    // Lets the panel's deferred refresh and the list's layout run.
    void settle()
    {
        // The second pass handles events that the first one posted.
        QApplication::processEvents();
        QApplication::processEvents();
    }

    LayerListView* list() const { return panel->layerList(); }
    // Null where the list shows no layer row, as in bleach mode.
    LayerRow* row(int index) const { return list()->layerRow(index); }
    std::vector<stencil::Uuid> order() const
    {
        std::vector<stencil::Uuid> ids;
        for (const stencil::StencilLayer& layer : vm.layers()) ids.push_back(layer.id());
        return ids;
    }
    QString hexOf(int index) const { return QString::fromStdString(vm.layers()[size_t(index)].color.hex()); }

    // Order matters: the store comes before its two users, and the panel, built from the members
    // above it, comes last.
    stencil::InMemoryPreferencesStore store;
    StencilProjectViewModel vm{store};
    stencil::PaletteManager palettes{store};
    SidebarBoundValues bound;
    std::unique_ptr<LayerOrderPanel> panel;
};

#pragma once
// A real main window with a separated picture whose save panels answer from the test: the save location is
// `saveLocation`, the failures shown are recorded in `errors`, and a save can be held after its encoding.

#include <QFile>
#include <QProgressDialog>

#include <atomic>
#include <memory>

#include "FakeDelay.h"
#include "viewmodel/ProjectFileSession.h"
#include "window/MainWindowFixture.h"

struct ProjectSaveWindowFixture : MainWindowFixture {
    ProjectSaveWindowFixture()
    {
        show();
        loaded = loadPicture();
        SidebarHooks& hooks = window->sidebar()->hooks();
        hooks.chooseSaveLocation = [this](const QString&, const QString&) { return saveLocation; };
        hooks.showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
    }
    ~ProjectSaveWindowFixture() { ProjectFileSession::encodedHook() = {}; }

    StencilProjectViewModel& vm() { return window->projectVM(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }
    // Holds the first save after its encoding until the gate opens.
    void holdFirstSave(viewmodeltest::Gate& gate)
    {
        auto first = std::make_shared<std::atomic<bool>>(true);
        ProjectFileSession::encodedHook() = [&gate, first] {
            if (first->exchange(false)) gate.wait();
        };
    }
    // The window's child `name` while it is shown.
    template <typename Widget>
    Widget* shown(const char* name) const
    {
        auto* widget = window->findChild<Widget*>(QString::fromUtf8(name));
        return widget && widget->isVisible() ? widget : nullptr;
    }
    QProgressDialog* shownProgress() const { return shown<QProgressDialog>("projectSaveProgress"); }
    // Whether `file` is a whole project file that names the layer `layerName`.
    static bool holds(const QString& file, const QString& layerName)
    {
        QFile in(file);
        const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        return bytes.startsWith('{') && bytes.trimmed().endsWith('}') && bytes.contains(layerName.toUtf8());
    }
    void nameFirstLayer(const QString& name)
    {
        vm().setLayerNames({{QString::fromStdString(vm().layers().front().color.hex()), name}});
    }

    bool loaded = false;
    QString saveLocation;
    QStringList errors;
};

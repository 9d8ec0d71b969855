#pragma once
// A real main window on the process's preferences (reset to the defaults the tests rely on), a picture made
// in code, and a helper that answers the unsaved-changes question the way a user does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "kit/Preferences.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/MainWindow.h"
#include "window/QuitGuard.h"

// The scroll area that holds the sidebar's sections.
inline QScrollArea* sidebarScroll(MainWindow& window)
{
    return window.sidebar()->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"));
}

// Records the questions shown while it lives and answers each by clicking the button named `answer`
// ("save", "discard" or "cancel").
class QuestionAnswerer {
public:
    explicit QuestionAnswerer(const char* answer) : answer_(QString::fromUtf8(answer))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || question->objectName() != QLatin1String("unsavedChangesQuestion")) return;
            texts_ << question->text() + QLatin1Char('|') + question->informativeText();
            auto* button = question->findChild<QPushButton*>(answer_);
            if (button) QTest::mouseClick(button, Qt::LeftButton);
        });
        timer_.start();
    }
    int asked() const { return int(texts_.size()); }
    const QStringList& texts() const { return texts_; }

private:
    QString answer_;
    QTimer timer_;
    QStringList texts_;
};

struct MainWindowFixture {
    MainWindowFixture()
    {
        for (const char* key : {"appLanguage", "unitInch", "showSidebarExtras", "showSidebarSpray",
                                "showSidebarWerkstatt"})
            Preferences::shared().remove(QString::fromUtf8(key));
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
        quitConfirmationHook() = {};
        window = std::make_unique<MainWindow>();
        window->resize(1440, 900);
    }
    ~MainWindowFixture()
    {
        // Nothing may be asked while the window goes away.
        window->projectVM().markSaved();
        window.reset();
        quitConfirmationHook() = {};
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    }

    void show()
    {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // A small poster of three colours, written as PNG; returns its path.
    QString writePicture(const QString& name = QStringLiteral("poster.png"))
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QPainter painter(&picture);
        painter.fillRect(0, 40, 120, 40, QColor(30, 60, 200));
        painter.fillRect(40, 10, 40, 50, QColor(240, 220, 30));
        painter.end();
        const QString path = folder.filePath(name);
        picture.save(path);
        return path;
    }

    // Opens a picture and waits for its separation; the project is then dirty (never saved).
    bool loadPicture()
    {
        window->openPicture(writePicture());
        return QTest::qWaitFor([this] { return !window->projectVM().isComputing() && !window->projectVM().layers().empty(); },
                               30000);
    }

    QTemporaryDir folder;
    std::unique_ptr<MainWindow> window;
};

// The window with a picture separated and the extras section open; its folder panels choose the folder
// `targetName` in the fixture's folder.
struct ExtrasWindowFixture : MainWindowFixture {
    explicit ExtrasWindowFixture(const QString& targetName)
    {
        show();
        loaded = loadPicture();
        Preferences::shared().setValue(QStringLiteral("showSidebarExtras"), true);
        sidebar().refreshNow();
        sidebar().setOpenSections({QString::fromUtf8(SidebarControlsView::extrasId)});
        sidebar().refreshNow();
        target = folder.filePath(targetName);
        sidebar().hooks().chooseFolder = [this](const QString&) { return target; };
    }

    SidebarControlsView& sidebar() { return *window->sidebar(); }
    StencilProjectViewModel& vm() { return window->projectVM(); }

    bool loaded = false;
    QString target;
};

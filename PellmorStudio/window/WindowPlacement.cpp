#include "window/WindowPlacement.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "kit/Preferences.h"

std::optional<WindowPlacement> storedWindowPlacement(const Preferences& preferences)
{
    const QJsonValue stored = preferences.value(QString::fromUtf8(windowGeometryKey));
    if (!stored.isArray()) return std::nullopt;
    const QJsonArray numbers = stored.toArray();
    if (numbers.size() != 4) return std::nullopt;
    int parts[4] = {};
    for (int i = 0; i < 4; ++i) {
        const double d = numbers.at(i).toDouble(std::nan(""));
        // Whole numbers a screen can hold; anything else was not written by this program.
        if (!numbers.at(i).isDouble() || !std::isfinite(d) || d != std::trunc(d) || std::abs(d) > 1e6)
            return std::nullopt;
        parts[i] = int(d);
    }
    if (parts[2] <= 0 || parts[3] <= 0) return std::nullopt;
    WindowPlacement placement;
    placement.normalGeometry = QRect(parts[0], parts[1], parts[2], parts[3]);
    placement.maximized = preferences.boolValue(QString::fromUtf8(windowMaximizedKey), false);
    return placement;
}

void storeWindowPlacement(const WindowPlacement& placement, Preferences& preferences)
{
    const QRect& r = placement.normalGeometry;
    preferences.setValue(QString::fromUtf8(windowGeometryKey), QJsonArray{r.x(), r.y(), r.width(), r.height()});
    preferences.setValue(QString::fromUtf8(windowMaximizedKey), placement.maximized);
}

QRect fitIntoScreen(const QRect& saved, const QRect& available, const QSize& minimum)
{
    const int width = std::min(std::max(saved.width(), minimum.width()), available.width());
    const int height = std::min(std::max(saved.height(), minimum.height()), available.height());
    const int x = std::clamp(saved.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(saved.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

void rememberWindowPlacement(const QWidget& window, Preferences& preferences)
{
    // The size a maximised window goes back to is its normal geometry, not the screen it fills.
    storeWindowPlacement({window.normalGeometry(), window.isMaximized()}, preferences);
}

bool restoreWindowPlacement(QWidget& window, const Preferences& preferences)
{
    const std::optional<WindowPlacement> placement = storedWindowPlacement(preferences);
    if (!placement) {
        // The first start keeps the window's own size where the screen has room for it.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            window.resize(fitIntoScreen(QRect(QPoint(), window.size()), screen->availableGeometry(),
                                        window.minimumSizeHint())
                              .size());
        return false;
    }
    QScreen* screen = QGuiApplication::screenAt(placement->normalGeometry.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect geometry = placement->normalGeometry;
    if (screen) geometry = fitIntoScreen(geometry, screen->availableGeometry(), window.minimumSizeHint());
    window.setGeometry(geometry);
    if (placement->maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

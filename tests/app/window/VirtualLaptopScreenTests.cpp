// The real main window on an X display of a laptop's size (1280 × 800), with a window manager that draws a
// title bar and panels that keep a strip at the top or bottom of the screen for themselves: a second start's
// window lies with its whole frame inside the work area the window manager announces, measured by the X
// server in device pixels (also where Qt scales its pixels by a fraction). Runs in CTest tests of their own
// that start the display and the window manager (window/virtual-laptop-screen); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

#include "SecondStartFixture.h"

namespace {

constexpr QSize virtualLaptopScreen(1280, 800);

// A connection of the test's own to the X server, beside Qt's: it reads what the window manager announces
// and holds the panels.
class VirtualLaptopLink {
public:
    VirtualLaptopLink() : connection_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(connection_)) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        root_ = screen->root;
        visual_ = screen->root_visual;
        size_ = QSize(screen->width_in_pixels, screen->height_in_pixels);
    }
    ~VirtualLaptopLink() { xcb_disconnect(connection_); }
    VirtualLaptopLink(const VirtualLaptopLink&) = delete;
    VirtualLaptopLink& operator=(const VirtualLaptopLink&) = delete;

    bool connected() const { return root_ != 0; }
    QSize screenSize() const { return size_; }

    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property of 32-bit numbers (cardinals, windows); empty when it is not set.
    std::vector<uint32_t> numbers(xcb_window_t window, const char* name) const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, atom(name), XCB_ATOM_ANY, 0, 64), nullptr),
            &std::free);
        if (!reply || reply->format != 32) return {};
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }

    bool windowManagerRuns() const { return !numbers(root_, "_NET_SUPPORTING_WM_CHECK").empty(); }

    // The area the window manager leaves to windows (the screen without the panels), in device pixels.
    QRect workArea() const
    {
        const std::vector<uint32_t> area = numbers(root_, "_NET_WORKAREA");
        if (area.size() < 4) return {};
        return QRect(int(area[0]), int(area[1]), int(area[2]), int(area[3]));
    }

    // Where `window` lies on the screen with the frame the window manager drew around it, in device pixels;
    // none until the window manager has announced its frame.
    std::optional<QRect> frameOf(xcb_window_t window) const
    {
        const std::vector<uint32_t> extents = numbers(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
        if (extents.size() != 4) return std::nullopt;
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> size(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr), &std::free);
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
            xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0),
                                            nullptr),
            &std::free);
        if (!size || !place) return std::nullopt;
        const QRect client(place->dst_x, place->dst_y, size->width, size->height);
        return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
    }

    // A panel along the top (or bottom) edge that keeps `height` device pixels for itself, as a desktop's
    // top bar or task bar does; it goes with the link.
    void addPanel(bool top, int height)
    {
        const xcb_window_t panel = xcb_generate_id(connection_);
        const int y = top ? 0 : size_.height() - height;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, panel, root_, 0, int16_t(y), uint16_t(size_.width()),
                          uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, 0, nullptr);
        const xcb_atom_t dock = atom("_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &dock);
        const uint32_t right = uint32_t(size_.width() - 1);
        // left, right, top, bottom, then where along each edge: left, right, top and bottom from … to.
        const uint32_t strut[12] = {0, 0, top ? uint32_t(height) : 0, top ? 0 : uint32_t(height), 0, 0, 0, 0,
                                    0, top ? right : 0, 0, top ? 0 : right};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, panel, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32,
                            4, strut);
        xcb_map_window(connection_, panel);
        xcb_flush(connection_);
        panels_.push_back(panel);
    }

    // Maps the panels once more: a window manager that is still starting may miss a window mapped in that
    // moment, and does not give it its strip.
    void mapPanelsAgain()
    {
        for (const xcb_window_t panel : panels_) {
            xcb_unmap_window(connection_, panel);
            xcb_map_window(connection_, panel);
        }
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    xcb_visualid_t visual_ = 0;
    QSize size_;
    std::vector<xcb_window_t> panels_;
};

QString describeVirtualRect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct VirtualPanelCase {
    const char* what;
    int top;     // device pixels kept at the top of the screen
    int bottom;  // and at its bottom
};

}  // namespace

TEST(VirtualLaptopScreen, ASecondWindowsFrameStaysInsideTheWorkAreaBesidePanels)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display (the VirtualLaptopScreen tests of CTest start one)";
    VirtualLaptopLink x;
    ASSERT_TRUE(x.connected());
    if (x.screenSize() != virtualLaptopScreen)
        GTEST_SKIP() << "needs a 1280 × 800 display (the VirtualLaptopScreen tests of CTest start one)";
    ASSERT_TRUE(QTest::qWaitFor([&] { return x.windowManagerRuns(); }, 10000)) << "no window manager runs";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);

    for (const VirtualPanelCase& c : {VirtualPanelCase{"a top bar", 32, 0}, VirtualPanelCase{"a task bar below", 0, 48},
                                      VirtualPanelCase{"a top bar and a dock below", 27, 48}}) {
        SCOPED_TRACE(c.what);
        // Panels of their own for each case: a link of its own, closed (the panels gone) at the case's end.
        VirtualLaptopLink panels;
        ASSERT_TRUE(panels.connected());
        if (c.top > 0) panels.addPanel(true, c.top);
        if (c.bottom > 0) panels.addPanel(false, c.bottom);
        const QRect workArea(0, c.top, virtualLaptopScreen.width(), virtualLaptopScreen.height() - c.top - c.bottom);
        bool panelsKept = false;
        for (int attempt = 0; attempt < 5 && !panelsKept; ++attempt) {
            if (attempt > 0) panels.mapPanelsAgain();
            panelsKept = QTest::qWaitFor([&] { return x.workArea() == workArea; }, 2000);
        }
        ASSERT_TRUE(panelsKept) << "the window manager's work area " << describeVirtualRect(x.workArea()).toStdString();
        // Qt reads the work area when the window manager announces it.
        const qreal ratio = screen->devicePixelRatio();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return std::abs(screen->availableGeometry().height() * ratio - workArea.height()) < 2 * ratio; },
            5000))
            << "Qt's available area " << describeVirtualRect(screen->availableGeometry()).toStdString();
        const QRect available = screen->availableGeometry();

        for (const bool storedPlace : {false, true}) {
            SCOPED_TRACE(storedPlace ? "the place of the last window stored" : "nothing stored");
            QTemporaryDir folder;
            Preferences preferences(folder.filePath(QStringLiteral("placement.ini")));
            // The first window fills the work area.
            noteRunningFirstWindow(preferences, available.topLeft(),
                                   storedPlace ? std::optional(available) : std::nullopt);
            const std::unique_ptr<MainWindow> shown = showPlacedWindow(preferences);
            ASSERT_NE(shown, nullptr);
            MainWindow& window = *shown;
            const auto client = xcb_window_t(window.winId());
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    const std::optional<QRect> frame = x.frameOf(client);
                    return frame && workArea.contains(*frame);
                },
                5000))
                << "the window's frame " << describeVirtualRect(x.frameOf(client).value_or(QRect())).toStdString()
                << " in the work area " << describeVirtualRect(workArea).toStdString() << " (device pixels, "
                << ratio << " per pixel of Qt's)";
            EXPECT_NE(window.geometry().topLeft(), available.topLeft()) << "not over the first window";
        }
    }
}

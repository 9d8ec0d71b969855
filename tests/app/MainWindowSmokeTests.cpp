/*
 * Shows the main window, waits until it is exposed, checks for a title and closes it.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "window/MainWindow.h"

TEST(MainWindowSmoke, ShowsAndCloses)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.windowTitle().isEmpty());
    EXPECT_TRUE(window.close());
}

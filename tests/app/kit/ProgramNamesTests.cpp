// The program shows its name as users know it, while its settings stay in the folder they always were.
#include <gtest/gtest.h>

#include <QApplication>

#include "kit/ProgramNames.h"

TEST(ProgramNames, WindowsShowPellmorStudioAndSettingsKeepTheirFolder)
{
    const QString organisation = QApplication::organizationName();
    const QString application = QApplication::applicationName();
    const QString shown = QApplication::applicationDisplayName();
    nameProgram();
    // Qt puts this name after every window's title and uses it alone for an alert without one.
    EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Pellmor Studio"));
    EXPECT_EQ(QApplication::organizationName(), QStringLiteral("PellmorStudio"));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("PellmorStudio"));
    QApplication::setOrganizationName(organisation);
    QApplication::setApplicationName(application);
    QApplication::setApplicationDisplayName(shown);
}

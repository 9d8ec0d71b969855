#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include "window/MainWindow.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PellmorStudio"));
    QApplication::setApplicationName(QStringLiteral("PellmorStudio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MainWindow window;
    window.show();
    return app.exec();
}

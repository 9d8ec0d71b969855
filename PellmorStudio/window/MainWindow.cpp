#include "window/MainWindow.h"

#include <QLabel>

#include "kit/LanguageService.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pellmor Studio"));
    auto* label = new QLabel(loc("Bild laden"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1200, 800);
}

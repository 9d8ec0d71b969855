#include "kit/ProgramAlert.h"

#include <QApplication>
#include <QGridLayout>
#include <QSpacerItem>

#include <algorithm>

#include "kit/ProgramNames.h"

int programAlertMinimumWidth(const QString& title)
{
    // The title bar is drawn by the window manager in its own (often bold) font, beside its icon and its
    // buttons: the bold application font with room for those is what the box must not be narrower than.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    return std::max(360, QFontMetrics(titleFont).horizontalAdvance(title) + titleBarControlsWidth);
}

void dressProgramAlert(QMessageBox& box, QMessageBox::Icon icon, const QString& text, const QString& details)
{
    box.setIcon(icon);
    box.setWindowTitle(QString::fromUtf8(programDisplayName));
    box.setText(text);
    box.setInformativeText(details);
    box.setWindowModality(Qt::WindowModal);
    // A short sentence makes a narrow box, whose title bar would cut the program's name short. The box
    // sizes itself from its layout, so the minimum width goes in as a spacer across its grid.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(programAlertMinimumWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

void showProgramAlert(QWidget* parent, const QString& objectName, const QString& text, const QString& details,
                      QMessageBox::Icon icon)
{
    QMessageBox box(parent ? parent->window() : nullptr);
    box.setObjectName(objectName);
    dressProgramAlert(box, icon, text, details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

#pragma once
// Drives a menu picker as a user does.

#include <QApplication>
#include <QMenu>
#include <QTest>

#include "kit/UniformMenuPicker.h"

// Chooses entry `index` of a picker: opens its menu and clicks the entry.
inline void choosePickerEntry(UniformMenuPicker* picker, int index)
{
    QTest::mouseClick(picker, Qt::LeftButton);
    QMenu* menu = picker->menu();
    QApplication::processEvents();
    QAction* entry = menu->actions().at(index);
    if (menu->isVisible())
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    else
        entry->trigger();
    QApplication::processEvents();
}

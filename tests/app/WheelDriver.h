#pragma once
// The mouse wheel as the window system delivers it: a spontaneous wheel event to the widget under the
// pointer, which Qt offers to that widget first (giving it the focus where its policy says so) and then to
// its parents until one takes it.

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Turns the wheel by `notches` (negative: towards the user, scrolling down) with the pointer on `pos` of
// `widget`. Returns the widget that was under the pointer.
inline QWidget* turnWheel(QWidget* widget, QPoint pos, int notches)
{
    QWidget* window = widget->window();
    const QPoint global = widget->mapToGlobal(pos);
    QWidget* under = window->childAt(window->mapFromGlobal(global));
    if (!under) under = window;
    QWheelEvent wheel(QPointF(under->mapFromGlobal(global)), QPointF(global), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify() rather than sendEvent(): sendEvent() would mark the event as the program's own, which Qt
    // neither hands on to the parents nor lets give the focus.
    QApplication::instance()->notify(under, &wheel);
    return under;
}

inline QWidget* turnWheel(QWidget* widget, int notches) { return turnWheel(widget, widget->rect().center(), notches); }

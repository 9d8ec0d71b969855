#pragma once
// The frame the two library sheets (material profiles, colour palettes) share: a header with the title and
// "Fertig" over a divider, then a split of a list column (the list above a bar for its buttons) and a
// stack for the detail side.

#include <QString>

class QDialog;
class QFrame;
class QHBoxLayout;
class QListWidget;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QWidget;

struct LibrarySheetFrame {
    struct Layout {
        QString title;
        QString listName;   // object name of the list
        int listMinWidth = 200;
        int listMaxWidth = 240;
        int barMargin = 10;  // around the bar below the list
        int barSpacing = 8;
    };

    // Builds the frame into `sheet`; "Fertig" is its default button, not yet connected.
    LibrarySheetFrame(QDialog* sheet, const Layout& layout);

    QPushButton* done;
    QSplitter* split;
    QWidget* listColumn;
    QListWidget* list;
    QHBoxLayout* bar;
    QStackedWidget* detail;
};

// A thin horizontal line between parts of a sheet.
QFrame* sheetDivider(QWidget* parent);

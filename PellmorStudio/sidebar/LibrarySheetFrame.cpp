/*
 * Lays out the widgets that library sheets have in common inside a dialog supplied by the caller,
 * and exposes the ones a sheet goes on to fill or connect. The struct holds plain pointers while
 * Qt's parent chain owns the widgets, so a frame object can be a short-lived local in the sheet's
 * constructor.
 */
#include "sidebar/LibrarySheetFrame.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kit/LanguageService.h"

QFrame* sheetDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

LibrarySheetFrame::LibrarySheetFrame(QDialog* sheet, const Layout& layout)
{
    // Passing the sheet installs this as its top-level layout, so the dialog must not have a
    // layout yet.
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 20, 14);
    auto* title = new QLabel(layout.title, sheet);
    QFont headline = sheet->font();
    headline.setPointSize(13);
    headline.setBold(true);
    title->setFont(headline);
    header->addWidget(title);
    header->addStretch(1);
    done = new QPushButton(loc("Fertig"), sheet);
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    done->setAutoDefault(true);
    header->addWidget(done);
    column->addLayout(header);
    column->addWidget(sheetDivider(sheet));

    split = new QSplitter(Qt::Horizontal, sheet);
    split->setChildrenCollapsible(false);
    column->addWidget(split, 1);

    // A splitter takes in its children in the order they are created: the list column becomes
    // index 0 and the detail stack index 1. Callers that set sizes or stretch factors by index
    // depend on this order.
    listColumn = new QWidget(split);
    listColumn->setMinimumWidth(layout.listMinWidth);
    listColumn->setMaximumWidth(layout.listMaxWidth);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    list = new QListWidget(listColumn);
    list->setObjectName(layout.listName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    listLayout->addWidget(list, 1);
    listLayout->addWidget(sheetDivider(listColumn));
    bar = new QHBoxLayout;
    bar->setContentsMargins(layout.barMargin, layout.barMargin, layout.barMargin, layout.barMargin);
    bar->setSpacing(layout.barSpacing);
    listLayout->addLayout(bar);

    // The stack starts without pages; the sheet adds its own, and their order fixes the page
    // numbers.
    detail = new QStackedWidget(split);
}

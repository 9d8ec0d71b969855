#pragma once
// The interface settings of the "Ansicht" menu: language, unit, the three optional sidebar sections and
// showing or hiding every section description. Each entry reads and writes its stored setting, so the
// menu, the sidebar and the window always agree; the checks follow changes made anywhere.

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;

class ViewMenuContent final : public QObject {
    Q_OBJECT
public:
    // Adds the entries to `menu` (which must outlive this object).
    explicit ViewMenuContent(QMenu* menu);

    // Sets every title in the chosen language.
    void retranslate();
    // Re-reads the stored settings into the checks.
    void syncChecks();

    QAction* german() const { return german_; }
    QAction* english() const { return english_; }
    QAction* millimetres() const { return millimetres_; }
    QAction* inches() const { return inches_; }
    QAction* extras() const { return extras_; }
    QAction* spray() const { return spray_; }
    QAction* workshop() const { return workshop_; }
    QAction* showAllDescriptions() const { return showAllDescriptions_; }
    QAction* hideAllDescriptions() const { return hideAllDescriptions_; }
    QMenu* languageMenu() const { return languageMenu_; }
    QMenu* unitMenu() const { return unitMenu_; }
    QMenu* sectionsMenu() const { return sectionsMenu_; }

private:
    QMenu* languageMenu_;
    QMenu* unitMenu_;
    QMenu* sectionsMenu_;
    QAction* german_;
    QAction* english_;
    QAction* millimetres_;
    QAction* inches_;
    QAction* extras_;
    QAction* spray_;
    QAction* workshop_;
    QAction* showAllDescriptions_;
    QAction* hideAllDescriptions_;
};

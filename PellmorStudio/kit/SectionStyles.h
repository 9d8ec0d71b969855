#pragma once
// The dark, colour-coded look of the panels: the two panel colours, the tint of each sidebar section, and
// the tinted controls (icon label, button, prominent button, toggle). A container hands its tint down to the
// controls inside it with `setSectionTint`; a control outside every tinted container uses the default tint.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

QColor sidebarBackground();  // 17, 18, 20
QColor panelBackground();    // 27, 28, 31
// The tint of a section id (exact, case-sensitive); 77, 163, 255 for any other text.
QColor sectionTintColor(const QString& sectionId);
QColor defaultSectionTint();

// The panels' type sizes are given in the points of the original design, whose body text is 13; they are
// scaled to this desktop's font so a size-11 title sits just below the normal text size.
QFont kitFont(const QFont& base, qreal designPoints, QFont::Weight weight = QFont::Normal);

// Gives `container` and everything inside it the tint `tint`.
void setSectionTint(QWidget* container, const QColor& tint);
// The tint `widget` draws with: the nearest one set on it or a parent, else the default.
QColor sectionTint(const QWidget* widget);

// An icon in a colour of its own beside a title, 6 apart, centred vertically; a title too long for the
// width wraps.
class SectionIconLabel final : public QWidget {
    Q_OBJECT
public:
    SectionIconLabel(const QString& title, const QString& iconName, const QColor& iconColor, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const;
    void setIconColor(const QColor& color);

private:
    void refreshIcon();
    class QLabel* icon_;
    class QLabel* title_;
    QString iconName_;
    QColor iconColor_;
};

// A push button or a toggle in the section look; it takes its tint from its container and dims while
// disabled.
class SectionButton final : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind {
        standard,   // tint at 0.16 (0.35 pressed), border at 0.5; 0.4 opacity when disabled
        prominent,  // tint at 0.92 (0.7 pressed), black text; 0.35 opacity when disabled
        toggle,     // checkable: on = white text on tint at 0.55 with a 1.25 border at 0.95
    };
    SectionButton(const QString& text, Kind kind = Kind::standard, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    void setIconName(const QString& iconName);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // What the button draws, for the tests of the look.
    struct Look {
        QColor fill;
        QColor border;  // invalid: no border
        qreal borderWidth = 0;
        QColor text;
        qreal opacity = 1;
    };
    Look look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QMargins insets() const;
    Kind kind_;
    QString iconName_;
};

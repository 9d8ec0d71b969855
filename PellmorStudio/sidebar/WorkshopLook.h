#pragma once
// The look shared by the boxes of the workshop section: small bold titles, status notes, full-width action
// buttons with a symbol, coloured verdict texts, one-line names that end in "…" when the panel is narrow,
// and a caption above a number field.

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "kit/Binding.h"

class DeferredNumberField;
class QFrame;
class SectionButton;

QColor workshopGreen();
QColor workshopRed();

// A box title: size 9, bold, secondary colour.
QLabel* workshopTitle(QWidget* parent);
// A wrapped text of `size` in `color` (the primary text colour when invalid).
QLabel* workshopText(int size, const QColor& color, QWidget* parent, QFont::Weight weight = QFont::Normal);
// A status note under a button: size 9, secondary colour, wrapped; hidden while its text is empty.
QLabel* workshopNote(QWidget* parent);
void showNote(QLabel* note, const QString& text);
// An action button of a box: label size 10 with a symbol, as wide as the box.
SectionButton* workshopButton(const char* objectName, const char* symbol, QWidget* parent);
// A thin line between two boxes.
QFrame* workshopDivider(QWidget* parent);

// A label that keeps to one line and ends its text in "…" when it does not fit.
class ElidingLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor color_;
};

// A caption (size 9, secondary) over a number field with up to three decimals; the caption can be
// re-worded when the language changes.
class LabeledNumberField final : public QWidget {
    Q_OBJECT
public:
    LabeledNumberField(Binding<double> value, QWidget* parent = nullptr);
    void setCaption(const QString& caption);
    QString caption() const;
    DeferredNumberField* field() const { return field_; }
    void refresh();

private:
    QLabel* caption_;
    DeferredNumberField* field_;
};

/*
 * Shows a problem as one line of text, reason first and then the place, and fits it again to the
 * label's width whenever that changes. Showing a problem stores both strings, and each fitting
 * starts from them and not from the text on display, so a path shortened in a narrow window grows
 * back in a wider one.
 */
#include "window/AutoSaveProblemLine.h"

#include <QDir>
#include <QResizeEvent>

namespace {
const QString separator = QStringLiteral(" – ");
}

AutoSaveProblemLine::AutoSaveProblemLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("autoSaveProblem"));
    // A long path never widens the window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A reason or path containing angle brackets is shown literally; QLabel's default would guess
    // whether the text is markup.
    setTextFormat(Qt::PlainText);
}

void AutoSaveProblemLine::showProblem(const QString& reason, const QString& place)
{
    reason_ = reason;
    place_ = QDir::toNativeSeparators(place);
    setToolTip(place_.isEmpty() ? reason_ : reason_ + QLatin1Char('\n') + place_);
    fitText();
}

void AutoSaveProblemLine::clearProblem()
{
    // The stored strings must go as well as the text, or the next resize would put the old problem
    // back.
    reason_.clear();
    place_.clear();
    setToolTip(QString());
    clear();
}

void AutoSaveProblemLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fitText();
}

void AutoSaveProblemLine::fitText()
{
    if (place_.isEmpty()) {
        setText(reason_);
        return;
    }
    // With 300 pixels of width and 180 for reason and separator, the path gets 120. The 8 below
    // counts characters of the shortened path, ellipsis included: 7 drop it, 8 keep it.
    const QFontMetrics metrics = fontMetrics();
    const int room = contentsRect().width() - metrics.horizontalAdvance(reason_ + separator);
    // Too narrow for a recognisable piece of the path: the reason alone.
    const QString shortened = metrics.elidedText(place_, Qt::ElideMiddle, room);
    setText(shortened.size() < 8 ? reason_ : reason_ + separator + shortened);
}

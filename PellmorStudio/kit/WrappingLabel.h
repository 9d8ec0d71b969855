#pragma once
// A label that keeps its text on one line while its row has room and wraps at word breaks only when it has
// not: it asks for the width of the whole line (a plain word-wrapping label asks for far less and wraps
// short titles needlessly).

#include <QLabel>

class WrappingLabel final : public QLabel {
public:
    explicit WrappingLabel(QWidget* parent = nullptr) : QLabel(parent) { setWordWrap(true); }
    WrappingLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent) { setWordWrap(true); }

    QSize sizeHint() const override
    {
        // Measured the way the label lays its text out, with a pixel to spare for rounding.
        const QMargins m = contentsMargins();
        const QRect line = fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 10), int(alignment()) | Qt::TextWordWrap,
                                                      text());
        const int oneLine = line.width() + m.left() + m.right() + 2 * margin() + 2;
        return {oneLine, heightForWidth(oneLine)};
    }
};

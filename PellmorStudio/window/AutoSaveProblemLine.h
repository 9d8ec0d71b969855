#pragma once
// The status line of a crash copy that could not be written: the reason first, then the file or folder
// once, shortened in the middle to the room that is left, so the reason is never what gets cut off. The
// whole of both is in the tooltip.

#include <QLabel>

class AutoSaveProblemLine final : public QLabel {
public:
    explicit AutoSaveProblemLine(QWidget* parent = nullptr);

    void showProblem(const QString& reason, const QString& place);
    void clearProblem();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitText();

    QString reason_;
    QString place_;
};

#pragma once
// The centre of the window until the preview canvas arrives: the painting ground as backdrop, the work
// image centred at the window's zoom and pan with the layers' contours in their colours, the "no picture"
// card with its load button, and a note while the layers are computed. It only reads the window state and
// the view model; the canvas that replaces it takes the same place in the centre column.

#include <QImage>
#include <QWidget>
#include <functional>

class ContentViewState;
class QLabel;
class QPushButton;
class StencilProjectViewModel;
class SubstrateBackdrop;

class PreviewPlaceholder final : public QWidget {
    Q_OBJECT
public:
    PreviewPlaceholder(StencilProjectViewModel& projectVM, ContentViewState& state, std::function<void()> onPickImage,
                       QWidget* parent = nullptr);

    // Re-reads the state and the texts.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    SubstrateBackdrop* backdrop_;
    QWidget* picture_;
    QWidget* emptyCard_;
    QLabel* emptyTitle_;
    QPushButton* loadButton_;
    QLabel* computingNote_;
    int styledGround_ = -1;
};

/*
 * Stacks a backdrop, a picture layer, a card for the empty state and a note for the running
 * computation, and keeps them in step with the project and the window state. The connected signals
 * all lead to the same `refresh()`, which re-reads everything, restyles the card if the ground
 * changed and lays the children out again through `resizeEvent`. The picture layer reads its input
 * while painting, so `refresh()` only has to request a repaint of it.
 */
#include "window/PreviewPlaceholder.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "kit/SubstrateBackdrop.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ContentViewState.h"

using stencil::SubstrateBackground;

namespace {

// Flat colour of each painting ground where it has no texture.
QColor backdropFlatColor(SubstrateBackground ground)
{
    // The custom ground leaves the switch and shares the light grey below with any value that has
    // no case here.
    switch (ground) {
    case SubstrateBackground::white: return QColor::fromRgbF(237 / 255.0, 230 / 255.0, 216 / 255.0);
    case SubstrateBackground::black: return QColor::fromRgbF(0.10, 0.10, 0.10);
    case SubstrateBackground::wood: return QColor::fromRgbF(0.82, 0.71, 0.55);
    case SubstrateBackground::walnut: return QColor::fromRgbF(0.43, 0.30, 0.20);
    case SubstrateBackground::metal: return QColor::fromRgbF(0.65, 0.65, 0.65);
    case SubstrateBackground::canvas: return QColor::fromRgbF(0.93, 0.91, 0.86);
    case SubstrateBackground::custom: break;
    }
    return QColor::fromRgbF(0.90, 0.90, 0.90);
}

// Decides between light and dark text on the card. Metal at 0.65 grey counts as light.
bool darkGround(SubstrateBackground ground)
{
    return ground == SubstrateBackground::black || ground == SubstrateBackground::walnut;
}

QImage toQImage(const stencil::Image& image)
{
    // A layout without a case keeps `Format_Invalid` and yields a null image, which draws nothing.
    QImage::Format format = QImage::Format_Invalid;
    switch (image.layout()) {
    case stencil::PixelLayout::Gray: format = QImage::Format_Grayscale8; break;
    case stencil::PixelLayout::RGBAPremultipliedLast: format = QImage::Format_RGBA8888_Premultiplied; break;
    case stencil::PixelLayout::RGBAStraightLast: format = QImage::Format_RGBA8888; break;
    case stencil::PixelLayout::RGBNoneSkipLast: format = QImage::Format_RGBX8888; break;
    case stencil::PixelLayout::BGRAPremultipliedFirst: format = QImage::Format_ARGB32_Premultiplied; break;
    }
    if (format == QImage::Format_Invalid) return {};
    // This `QImage` constructor only wraps the foreign pixel buffer. The deep copy lets the result
    // outlive `image`; without it the cached picture would point into memory it does not own.
    return QImage(image.data().data(), image.width(), image.height(), image.bytesPerRow(), format).copy();
}

QPainterPath toPainterPath(const stencil::Path& path)
{
    QPainterPath out;
    for (const stencil::PathElement& element : path.elements()) {
        // Reads point i of the current element. Each case asks only for the points its type has:
        // one for a move or line, two for a quadratic and three for a cubic curve, with the end
        // point last.
        const auto p = [&element](int i) { return QPointF(element.points[i].x, element.points[i].y); };
        switch (element.type) {
        case stencil::PathElementType::MoveTo: out.moveTo(p(0)); break;
        case stencil::PathElementType::LineTo: out.lineTo(p(0)); break;
        case stencil::PathElementType::QuadCurveTo: out.quadTo(p(0), p(1)); break;
        case stencil::PathElementType::CurveTo: out.cubicTo(p(0), p(1), p(2)); break;
        case stencil::PathElementType::CloseSubpath: out.closeSubpath(); break;
        }
    }
    return out;
}

// The work image and the contours, laid out in work pixels, centred, scaled about the centre and panned.
class PictureLayer final : public QWidget {
public:
    PictureLayer(StencilProjectViewModel& projectVM, ContentViewState& state, QWidget* parent)
        : QWidget(parent), projectVM_(projectVM), state_(state)
    {
        // The layer covers the whole parent, so it lets mouse events pass through instead of
        // swallowing them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const stencil::ImageRef& work = projectVM_.currentWorkCGImage;
        if (!work) return;
        // Converting copies every pixel, so it happens only when the work image differs from the
        // cached one. Repaints for zoom, pan or opacity reuse `cachedImage_`.
        if (work != cachedSource_) {
            cachedSource_ = work;
            cachedImage_ = toQImage(*work);
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The painter applies the last transform first: a point is moved so that the work centre
        // is zero, then scaled, then moved to the widget centre plus pan. With a 400 × 300 image
        // in an 800 × 600 widget at zoom 2 and no pan, the corner (0, 0) becomes (−200, −150),
        // then (−400, −300), and lands at (0, 0).
        painter.translate(width() / 2.0 + state_.panOffset().width(), height() / 2.0 + state_.panOffset().height());
        painter.scale(state_.zoomScale(), state_.zoomScale());
        painter.translate(-work->width() / 2.0, -work->height() / 2.0);
        if (state_.bound.showColorOverlay()) {
            painter.setOpacity(state_.opacityVal());
            painter.drawImage(QPointF(0, 0), cachedImage_);
            // The opacity applies to the picture alone; the contours bring their own alpha.
            painter.setOpacity(1);
        }
        if (!state_.bound.showContourPreview()) return;
        // The pen is scaled with the picture, so its width is divided by the zoom: at zoom 4 it is
        // 0.3 work pixels, again 1.2 on screen. The floor of 0.1 avoids a division by zero and
        // lets the line get thinner below that zoom.
        const qreal hairline = 1.2 / std::max(state_.zoomScale(), 0.1);
        for (const stencil::StencilLayer& layer : projectVM_.layers()) {
            const QColor color(layer.color.r, layer.color.g, layer.color.b);
            // All paths of a layer go into one outline because the default odd-even rule then
            // leaves a path nested in another as a hole. Filled one by one, the hole would be
            // painted over.
            QPainterPath outline;
            for (const stencil::Path& path : layer.pathsA) outline.addPath(toPainterPath(path));
            QColor fill = color;
            fill.setAlphaF(0.35);
            painter.fillPath(outline, fill);
            painter.strokePath(outline, QPen(color.darker(160), hairline));
        }
    }

private:
    StencilProjectViewModel& projectVM_;
    ContentViewState& state_;
    stencil::ImageRef cachedSource_;
    QImage cachedImage_;
};

}  // namespace

PreviewPlaceholder::PreviewPlaceholder(StencilProjectViewModel& projectVM, ContentViewState& state,
                                       std::function<void()> onPickImage, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), state_(state)
{
    setObjectName(QStringLiteral("previewPlaceholder"));
    setMinimumSize(200, 200);
    // Siblings created later lie on top, so the order here is backdrop, picture, card, note.
    backdrop_ = new SubstrateBackdrop(state.bound.selectedSubstrate(),
                                      backdropFlatColor(state.bound.selectedSubstrate()), this);
    picture_ = new PictureLayer(projectVM, state, this);

    emptyCard_ = new QWidget(this);
    emptyCard_->setObjectName(QStringLiteral("emptyStateCard"));
    emptyCard_->setAttribute(Qt::WA_StyledBackground);
    auto* card = new QVBoxLayout(emptyCard_);
    card->setContentsMargins(36, 26, 36, 26);
    card->setSpacing(12);
    emptyTitle_ = new QLabel(emptyCard_);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setFont(kitFont(font(), 17, QFont::DemiBold));
    loadButton_ = new QPushButton(emptyCard_);
    loadButton_->setObjectName(QStringLiteral("emptyStateLoad"));
    connect(loadButton_, &QPushButton::clicked, this, [onPickImage] {
        // The callback may be empty; the button then does nothing.
        if (onPickImage) onPickImage();
    });
    card->addWidget(emptyTitle_);
    card->addWidget(loadButton_, 0, Qt::AlignHCenter);

    computingNote_ = new QLabel(this);
    computingNote_->setObjectName(QStringLiteral("computingNote"));
    computingNote_->setAlignment(Qt::AlignCenter);
    computingNote_->setFont(kitFont(font(), 13, QFont::DemiBold));
    computingNote_->setStyleSheet(QStringLiteral(
        "QLabel { color: white; background: rgba(20, 20, 22, 215); border-radius: 14px; padding: 18px 24px; }"));

    const auto later = [this] { refresh(); };
    connect(&state_, &ContentViewState::changed, this, later);
    connect(&projectVM_, &StencilProjectViewModel::loadedImageChanged, this, later);
    connect(&projectVM_, &StencilProjectViewModel::layersChanged, this, later);
    connect(&projectVM_, &StencilProjectViewModel::isComputingChanged, this, later);
    // Must come last: `refresh()` and the layout it triggers use all the child pointers set above.
    refresh();
}

void PreviewPlaceholder::refresh()
{
    const SubstrateBackground ground = state_.bound.selectedSubstrate();
    backdrop_->setSubstrate(ground);
    backdrop_->setFlat(backdropFlatColor(ground));

    const bool hasPicture = bool(projectVM_.currentWorkCGImage);
    // `styledGround_` starts at −1, so the first call styles the card.
    if (int(ground) != styledGround_) {
        // Restyled only when the ground changes: style sheets are costly to apply.
        styledGround_ = int(ground);
        const QColor base = darkGround(ground) ? QColor::fromRgbF(0.92, 0.92, 0.92) : QColor::fromRgbF(0.16, 0.16, 0.16);
        const QString fill =
            darkGround(ground) ? QStringLiteral("rgba(0, 0, 0, 115)") : QStringLiteral("rgba(255, 255, 255, 153)");
        emptyCard_->setStyleSheet(QStringLiteral("#emptyStateCard { background: %1; border-radius: 14px; "
                                                 "border: 1px solid rgba(%2, %3, %4, 46); }")
                                      .arg(fill)
                                      .arg(base.red())
                                      .arg(base.green())
                                      .arg(base.blue()));
        emptyTitle_->setStyleSheet(QStringLiteral("color: %1;").arg(base.name()));
    }
    // Texts are fetched on each refresh, so a changed language shows with the next one.
    emptyTitle_->setText(loc("Kein Bild geladen"));
    loadButton_->setText(loc("Bild laden..."));
    emptyCard_->setVisible(!hasPicture);
    computingNote_->setText(loc("Berechne Schichten..."));
    computingNote_->setVisible(projectVM_.isComputing());
    // New texts can change the size of card and note, so both are centred again. The handler
    // ignores its event and therefore accepts null; it must stay that way.
    resizeEvent(nullptr);
    picture_->update();
}

void PreviewPlaceholder::resizeEvent(QResizeEvent*)
{
    backdrop_->setGeometry(rect());
    picture_->setGeometry(rect());
    // The size is fitted before the move because centring needs the final width: a card 300 wide
    // in a widget of 800 goes to x = 250.
    emptyCard_->adjustSize();
    emptyCard_->move((width() - emptyCard_->width()) / 2, (height() - emptyCard_->height()) / 2);
    computingNote_->adjustSize();
    computingNote_->move((width() - computingNote_->width()) / 2, (height() - computingNote_->height()) / 2);
    computingNote_->raise();
}

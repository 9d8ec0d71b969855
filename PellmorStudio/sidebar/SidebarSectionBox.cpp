/*
 * Draws a framed, collapsible box around a section's content and leaves the decision to open it to
 * the owner. A click on the header only emits openRequested; the box changes once the owner
 * answers with setOpen. The header's checked state is the single record of open or closed: isOpen
 * reads it, the frame is painted from it, and setOpen keeps the inset's visibility in step with
 * it.
 */
#include "sidebar/SidebarSectionBox.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/LanguageService.h"

namespace {

// Stand-in for the kit's collapsible box until it is available.
class StandInBox : public QWidget {
public:
    StandInBox(const QString& title, QWidget* content, QWidget* parent) : QWidget(parent), content_(content)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        header_ = new QToolButton(this);
        header_->setCheckable(true);
        header_->setAutoRaise(true);
        header_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header_->setText(title);
        layout->addWidget(header_);
        auto* inset = new QWidget(this);
        auto* insetLayout = new QVBoxLayout(inset);
        insetLayout->setContentsMargins(10, 0, 10, 10);
        insetLayout->addWidget(content);
        inset_ = inset;
        layout->addWidget(inset);
    }
    QToolButton* header_;
    QWidget* inset_;
    QWidget* content_;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(27, 28, 31));
        painter.setPen(QPen(QColor(77, 163, 255), header_->isChecked() ? 2 : 1));
        // The pen is centred on the outline, so moving it in by 1 keeps the 2 wide frame of an
        // open box from being cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    }
};

}  // namespace

// The title pointer is kept, not copied, and read again by retranslate, so the text must outlive
// the box; a string literal does.
SidebarSectionBox::SidebarSectionBox(const QString& id, const char* germanTitle, const QString& symbol,
                                     QWidget* content, bool open, QWidget* parent)
    : QWidget(parent), id_(id), germanTitle_(germanTitle), content_(content)
{
    Q_UNUSED(symbol);
    setObjectName(QStringLiteral("section_") + id);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setContentsMargins(4, 4, 4, 4);
    auto* box = new StandInBox(appLanguageLocalizer(QString::fromUtf8(germanTitle)), content, this);
    box_ = box;
    layout->addWidget(box);
    box->header_->setChecked(open);
    box->inset_->setVisible(open);
    // A checkable button has already toggled itself when clicked arrives, so the toggle is undone
    // first. Clicking a closed box gives checked = true: the header goes back to false and
    // openRequested(true) is emitted. setChecked does not emit clicked, so the handler is not
    // entered again.
    connect(box->header_, &QToolButton::clicked, this, [this, box](bool checked) {
        box->header_->setChecked(!checked);
        emit openRequested(checked);
    });
}

bool SidebarSectionBox::isOpen() const { return static_cast<StandInBox*>(box_)->header_->isChecked(); }

void SidebarSectionBox::setOpen(bool open)
{
    auto* box = static_cast<StandInBox*>(box_);
    box->header_->setChecked(open);
    box->inset_->setVisible(open);
    // The frame's width depends on the header's state, but the header repaints only itself, so the
    // box needs its own repaint.
    box->update();
}

QAbstractButton* SidebarSectionBox::header() const { return static_cast<StandInBox*>(box_)->header_; }

QString SidebarSectionBox::titleText() const { return static_cast<StandInBox*>(box_)->header_->text(); }

void SidebarSectionBox::retranslate()
{
    static_cast<StandInBox*>(box_)->header_->setText(appLanguageLocalizer(QString::fromUtf8(germanTitle_)));
}

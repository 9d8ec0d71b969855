/*
 * Supplies the sidebar's small controls: a bar of exclusive segments, a slider that delays costly
 * work until its value settles, and helpers for captions and buttons. Both controls keep showing a
 * value apart from choosing one: setOptions and showValue emit nothing, while a click emits
 * valueChosen and a slider change emits valueStepped, with recomputeRequested following later.
 */
#include "sidebar/SidebarControls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "kit/SectionStyles.h"
#include "kit/WrappingLabel.h"
#include "sidebar/SidebarLook.h"

SegmentedChoice::SegmentedChoice(int width, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(width);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

// Rebuilds the buttons only when the options differ; otherwise just the checked states change. The
// click handler below relies on this: it passes the current options, so the button being clicked
// survives its own signal.
void SegmentedChoice::setOptions(const std::vector<std::pair<QVariant, QString>>& options, const QVariant& selection)
{
    if (options != options_) {
        options_ = options;
        for (QAbstractButton* button : buttons_) delete button;
        buttons_.clear();
        for (size_t i = 0; i < options_.size(); ++i) {
            auto* button = new QPushButton(this);
            button->setCheckable(true);
            button->setFont(sidebarFont(11));
            const bool first = i == 0;
            const bool last = i + 1 == options_.size();
            // Only the outer corners are round, so the buttons read as one bar: three options get
            // radii 5/0, 0/0 and 0/5, a single one 5/5.
            button->setStyleSheet(QStringLiteral(
                "QPushButton { padding: 3px 6px; border: 1px solid palette(mid); background: palette(button);"
                " border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
                " border-top-right-radius: %2px; border-bottom-right-radius: %2px; }"
                "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }")
                                      .arg(first ? 5 : 0)
                                      .arg(last ? 5 : 0));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setText(options_[i].second);
            const QVariant value = options_[i].first;
            // A click on the checked segment would switch it off, since the buttons are
            // independent toggles; setOptions checks it again. Choosing the same segment twice
            // therefore still emits valueChosen.
            connect(button, &QPushButton::clicked, this, [this, value] {
                setOptions(options_, value);
                emit valueChosen(value);
            });
            layout_->addWidget(button);
            buttons_.push_back(button);
        }
    }
    // A selection that matches no option leaves every segment unchecked, and selectedValue then
    // returns an invalid QVariant.
    for (size_t i = 0; i < options_.size(); ++i) buttons_[i]->setChecked(options_[i].first == selection);
}

QVariant SegmentedChoice::selectedValue() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return options_[i].first;
    return {};
}

QAbstractButton* SegmentedChoice::segment(int index) const
{
    return index >= 0 && index < int(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

RecomputingSlider::RecomputingSlider(int lowest, int highest, int step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
{
    // Set before the signals are connected, so a value moved by the new range triggers nothing.
    // The step must be at least 1, as the snapping below divides by it.
    setRange(lowest, highest);
    setSingleStep(step);
    setPageStep(step);
    setTickInterval(step);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(400);
    // Each further start begins the 400 ms anew, so a run of key presses ends in a single request.
    connect(pause_, &QTimer::timeout, this, &RecomputingSlider::recomputeRequested);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        // Rounds down to the grid that starts at the minimum: with minimum 10 and step 5, 18
        // becomes 10 + 8 / 5 * 5 = 15. setValue then enters this handler again with 15, and only
        // that value is announced.
        const int snapped = minimum() + (value - minimum()) / singleStep() * singleStep();
        if (snapped != value) {
            setValue(snapped);
            return;
        }
        emit valueStepped(value);
        // While the handle is held no timer starts; the release asks for the recompute instead.
        if (!isSliderDown()) pause_->start();
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        // Drops a pause still running from an earlier step, which would otherwise cause a second
        // recompute.
        pause_->stop();
        emit recomputeRequested();
    });
}

void RecomputingSlider::showValue(int value)
{
    // Blocking also skips the snapping above, so a value off the grid is shown as it is.
    QSignalBlocker blocker(this);
    setValue(value);
}

QLabel* makeCaption(QWidget* parent)
{
    // A caption longer than its row has room for (a long translation) takes a second line.
    auto* label = new WrappingLabel(parent);
    label->setFont(sidebarFont(11));
    return label;
}

// The returned layout has no parent until the caller adds it to one. The stretch pushes the
// control to the right edge.
QHBoxLayout* captionRow(QLabel* caption, QWidget* control)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(caption);
    row->addStretch(1);
    row->addWidget(control);
    return row;
}

// Overwrites both pointers with new, empty labels for the caller to fill. The returned holder owns
// them, so they are valid only as long as it lives.
QWidget* makeTwoLineCaption(QLabel*& title, QLabel*& detail, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    title = new QLabel(holder);
    title->setFont(sidebarFont(11));
    detail = new QLabel(holder);
    detail->setFont(sidebarFont(9));
    detail->setWordWrap(true);
    setSecondaryText(detail);
    column->addWidget(title);
    column->addWidget(detail);
    return holder;
}

// The button starts without text, which the caller sets; a null symbol means no icon.
SectionButton* makeSectionButton(const char* objectName, const char* symbol, QWidget* parent, bool prominent)
{
    auto* button = new SectionButton(QString(), prominent ? SectionButton::Kind::prominent : SectionButton::Kind::standard,
                                     parent);
    button->setObjectName(QString::fromUtf8(objectName));
    button->setFont(sidebarFont(11));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (symbol) button->setIconName(QString::fromUtf8(symbol));
    return button;
}

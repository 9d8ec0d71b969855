/*
 * Shows a truth value as a row of exclusive push buttons and keeps it in step with a binding. The
 * ids in the button group carry the value, 1 for true and 0 for false, and clicks, `refresh` and
 * `segment` all rely on that mapping. A click writes the binding before `chosen` is emitted, so a
 * listener already reads the new value. A change made elsewhere appears only after a call to
 * `refresh`.
 */
#include "kit/BoolChoiceSegments.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>

#include "kit/LanguageService.h"

std::vector<std::pair<bool, QString>> boolChoiceSegments(const char* falseKey, const char* trueKey)
{
    return {{false, appLanguageLocalizer(QString::fromUtf8(falseKey))},
            {true, appLanguageLocalizer(QString::fromUtf8(trueKey))}};
}

SegmentedBoolPicker::SegmentedBoolPicker(Binding<bool> value, const std::vector<std::pair<bool, QString>>& segments,
                                         QWidget* parent)
    : QWidget(parent), value_(std::move(value)), group_(new QButtonGroup(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group_->setExclusive(true);
    for (size_t i = 0; i < segments.size(); ++i) {
        auto* button = new QPushButton(segments[i].second, this);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Joined segments: round only the outer corners.
        const bool first = i == 0;
        const bool last = i + 1 == segments.size();
        // Of two segments the first gets the radii 5 and 0 and the second 0 and 5.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { padding: 3px 8px; border: 1px solid palette(mid); background: palette(button);"
            " border-top-left-radius: %1px; border-bottom-left-radius: %1px;"
            " border-top-right-radius: %2px; border-bottom-right-radius: %2px; }"
            "QPushButton:checked { background: palette(highlight); color: palette(highlighted-text); }")
                                  .arg(first ? 5 : 0)
                                  .arg(last ? 5 : 0));
        row->addWidget(button);
        group_->addButton(button, segments[i].first ? 1 : 0);
    }
    // `setChecked` does not emit idClicked, so `refresh` never writes the binding back.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        value_.set(id == 1);
        emit chosen(id == 1);
    });
    refresh();
}

void SegmentedBoolPicker::refresh()
{
    // Checking one button unchecks the other, because the group is exclusive.
    if (QAbstractButton* button = group_->button(value_.get() ? 1 : 0)) button->setChecked(true);
}

QAbstractButton* SegmentedBoolPicker::segment(bool value) const
{
    return group_->button(value ? 1 : 0);
}

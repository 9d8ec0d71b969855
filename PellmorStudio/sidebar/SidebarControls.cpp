#include "sidebar/SidebarControls.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "sidebar/SidebarLook.h"

MenuPicker::MenuPicker(int width, QWidget* parent) : QComboBox(parent)
{
    setFixedSize(width, 22);
    setFont(sidebarFont(11));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && index < int(options_.size())) emit valueChosen(options_[size_t(index)].first);
    });
}

void MenuPicker::setOptions(const std::vector<std::pair<QVariant, QString>>& options, const QVariant& selection)
{
    QSignalBlocker blocker(this);
    if (options != options_) {
        options_ = options;
        clear();
        for (const auto& [value, title] : options_) addItem(title, value);
    }
    int shown = -1;
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].first == selection) {
            shown = int(i);
            break;
        }
    setCurrentIndex(shown);
}

QVariant MenuPicker::selectedValue() const { return currentIndex() >= 0 ? currentData() : QVariant(); }

NumberField::NumberField(int width, int maxFractionDigits, QWidget* parent)
    : QLineEdit(parent), maxFractionDigits_(maxFractionDigits)
{
    setFixedWidth(width);
    setFont(sidebarFont(11));
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::editingFinished, this, &NumberField::commit);
}

void NumberField::setValue(double value)
{
    value_ = value;
    if (!hasFocus()) setText(format(value));
}

void NumberField::commit()
{
    QString typed = text().trimmed();
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = QLocale::c().toDouble(typed, &ok);
    if (ok && std::isfinite(parsed) && std::abs(parsed - value_) > 1e-9) {
        value_ = parsed;
        emit valueCommitted(parsed);
    }
    setText(format(value_));
}

QString NumberField::format(double value) const
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(value, 'f', maxFractionDigits_);
    const QChar point = locale.decimalPoint().at(0);
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    return text;
}

SegmentedChoice::SegmentedChoice(int width, QWidget* parent) : QWidget(parent)
{
    setFixedWidth(width);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

void SegmentedChoice::setOptions(const std::vector<std::pair<QVariant, QString>>& options, const QVariant& selection)
{
    if (options != options_) {
        options_ = options;
        for (QAbstractButton* button : buttons_) delete button;
        buttons_.clear();
        for (size_t i = 0; i < options_.size(); ++i) {
            auto* button = new QToolButton(this);
            button->setCheckable(true);
            button->setAutoExclusive(false);
            button->setFont(sidebarFont(11));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setText(options_[i].second);
            const QVariant value = options_[i].first;
            connect(button, &QToolButton::clicked, this, [this, value] {
                setOptions(options_, value);
                emit valueChosen(value);
            });
            layout_->addWidget(button);
            buttons_.push_back(button);
        }
    }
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
    setRange(lowest, highest);
    setSingleStep(step);
    setPageStep(step);
    setTickInterval(step);
    pause_ = new QTimer(this);
    pause_->setSingleShot(true);
    pause_->setInterval(400);
    connect(pause_, &QTimer::timeout, this, &RecomputingSlider::recomputeRequested);
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        const int snapped = minimum() + (value - minimum()) / singleStep() * singleStep();
        if (snapped != value) {
            setValue(snapped);
            return;
        }
        emit valueStepped(value);
        if (!isSliderDown()) pause_->start();
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        pause_->stop();
        emit recomputeRequested();
    });
}

void RecomputingSlider::showValue(int value)
{
    QSignalBlocker blocker(this);
    setValue(value);
}

QLabel* makeCaption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(sidebarFont(11));
    return label;
}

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
    setSecondaryText(detail);
    column->addWidget(title);
    column->addWidget(detail);
    return holder;
}

void tintSectionButton(QAbstractButton* button, const QColor& tint, bool prominent)
{
    const auto rgba = [](QColor color, double alpha) {
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
    };
    QString sheet;
    if (prominent)
        sheet = QStringLiteral("QAbstractButton{background:%1;color:black;border:none;border-radius:6px;"
                               "padding:5px 10px;}QAbstractButton:pressed{background:%2;}"
                               "QAbstractButton:disabled{background:%3;color:rgba(0,0,0,0.35);}")
                    .arg(rgba(tint, 0.92), rgba(tint, 0.7), rgba(tint, 0.32));
    else
        sheet = QStringLiteral("QAbstractButton{background:%1;border:0.75px solid %2;border-radius:6px;"
                               "padding:4px 10px;color:%4;}QAbstractButton:pressed{background:%3;}"
                               "QAbstractButton:disabled{color:rgba(235,235,240,0.4);border-color:%5;"
                               "background:%6;}")
                    .arg(rgba(tint, 0.16), rgba(tint, 0.5), rgba(tint, 0.35), rgba(sidebarPrimaryTextColor(), 1),
                         rgba(tint, 0.2), rgba(tint, 0.07));
    button->setStyleSheet(sheet);
}

void styleSectionButton(QAbstractButton* button, const QString& sectionId, bool prominent)
{
    tintSectionButton(button, sidebarSectionTint(sectionId), prominent);
}

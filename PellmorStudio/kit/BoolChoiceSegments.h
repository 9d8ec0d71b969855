#pragma once
// A two-way choice bound to a truth value, drawn as two segments side by side.

#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

#include "kit/Binding.h"

class QAbstractButton;
class QButtonGroup;

// The text of `falseKey` tagged false, then that of `trueKey` tagged true, each looked up. Pass the keys as
// LOC_NOOP literals.
std::vector<std::pair<bool, QString>> boolChoiceSegments(const char* falseKey, const char* trueKey);

class SegmentedBoolPicker final : public QWidget {
    Q_OBJECT
public:
    SegmentedBoolPicker(Binding<bool> value, const std::vector<std::pair<bool, QString>>& segments,
                        QWidget* parent = nullptr);
    // Shows the bound value again.
    void refresh();
    QAbstractButton* segment(bool value) const;

signals:
    void chosen(bool value);

private:
    Binding<bool> value_;
    QButtonGroup* group_;
};

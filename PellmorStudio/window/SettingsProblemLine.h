#pragma once
// The status line's word on settings that cannot be read or saved: a warning sign and the reason, shown
// while the preferences report a problem (once per failure, however many changes fail meanwhile) and gone
// with the next write that succeeds. The text follows the chosen language.

#include <QWidget>

class QLabel;
class Preferences;

class SettingsProblemLine final : public QWidget {
    Q_OBJECT
public:
    explicit SettingsProblemLine(Preferences& preferences, QWidget* parent = nullptr);

signals:
    // The line was shown or hidden.
    void shownChanged();

private:
    void follow();

    Preferences& preferences_;
    QLabel* text_ = nullptr;
};

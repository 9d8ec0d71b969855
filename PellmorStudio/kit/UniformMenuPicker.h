#pragma once
// A pop-up menu `width` wide and 22 high that shows the title of the selected option and lists every
// option, with a check mark at each one equal to the selection. A row without room for the whole width may
// narrow it down to `narrowestWidth`; the title is then cut with an ellipsis and its tooltip shows it whole. Titles are shown as passed (callers pass
// looked-up texts). Choosing an entry writes its value through the selection binding.

#include <QAbstractButton>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "kit/Binding.h"

class QMenu;

class UniformMenuPicker final : public QAbstractButton {
    Q_OBJECT
public:
    explicit UniformMenuPicker(int width, QWidget* parent = nullptr);

    template <class T>
    void bind(Binding<T> selection, std::vector<std::pair<T, QString>> options)
    {
        auto shared = std::make_shared<std::vector<std::pair<T, QString>>>(std::move(options));
        QStringList titles;
        for (const auto& option : *shared) titles << option.second;
        setEntries(
            titles, [shared, get = selection.get](int i) { return get() == (*shared)[size_t(i)].first; },
            [shared, set = selection.set](int i) { set((*shared)[size_t(i)].first); });
    }

    // The title on the closed face: that of the first option equal to the selection, else empty.
    QString currentTitle() const;
    // For each option in order, whether it shows the check mark.
    std::vector<bool> checkedEntries() const;
    // The menu as it opens now (rebuilt on every opening).
    QMenu* menu();

    // The narrowest a row may make a picker (a narrower `width` stays as given).
    static constexpr int narrowestWidth = 96;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // An entry was chosen and written.
    void chosen(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setEntries(QStringList titles, std::function<bool(int)> isSelected, std::function<void(int)> choose);
    void openMenu();
    QRect titleRect() const;

    int width_;
    QStringList titles_;
    std::function<bool(int)> isSelected_;
    std::function<void(int)> choose_;
    QMenu* menu_ = nullptr;
};

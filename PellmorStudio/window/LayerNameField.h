#pragma once
// The inline name field of a layer row: a borderless line edit whose hint is the palette name of the
// layer colour and whose text is the user's own name. The typed text is committed on Return and again when
// the field loses focus; while the field has focus a new stored name does not overwrite what is typed.

#include <QLineEdit>
#include <functional>

class LayerNameField final : public QLineEdit {
    Q_OBJECT
public:
    explicit LayerNameField(QWidget* parent = nullptr);

    // The hint shown while the field is empty.
    void setPlaceholder(const QString& placeholder);
    // The saved name (empty: none). Shown at once unless the field is being edited.
    void setStored(const QString& stored);
    const QString& stored() const { return stored_; }

    // Receives the edited text on every commit.
    std::function<void(const QString&)> onCommit;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void commit();
    QString stored_;
};

#pragma once
// The inline name field of a layer row: a borderless line edit whose hint is the palette name of the
// layer colour and whose text is the user's own name. It takes the keyboard only when the user clicks into
// it (never by Tab or when a neighbouring control hands the focus on), so keys meant for the window do not
// rename a layer. Return, Escape (which restores the saved name) or a click anywhere else in the window
// ends the edit and gives the focus back to the window. The typed text is committed whenever the field
// loses focus; while the field has focus a new stored name does not overwrite what is typed.

#include <QLineEdit>
#include <functional>

class LayerNameField final : public QLineEdit {
    Q_OBJECT
public:
    explicit LayerNameField(QWidget* parent = nullptr);

    // The hint shown while the field is empty.
    void setPlaceholder(const QString& placeholder);
    // The saved name (empty: none). A new one is shown at once unless the field is being edited.
    void setStored(const QString& stored);
    const QString& stored() const { return stored_; }

    // Receives the edited text on every commit.
    std::function<void(const QString&)> onCommit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void commit();
    // Commits the text and hands the keyboard back to the window.
    void finishEditing();
    QString stored_;
};

#pragma once
// The sheet in which the user edits the material-profile library: the profiles on the left, the selected
// profile's properties on the right, buttons to add and delete profiles and to make the edited one active.
// Edits go straight into the library's list; the list is stored on add, delete, "make active" and "Fertig".

#include <QDialog>
#include <functional>
#include <optional>

#include "StencilCore/model/MaterialPresetManager.h"

class DeferredNumberField;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class SidebarBoundValues;

class MaterialManagerSheet final : public QDialog {
    Q_OBJECT
public:
    // `bound` holds the active profile; `onUpdateCurrent` applies it to the project and runs after every
    // change of the active profile made here.
    MaterialManagerSheet(stencil::MaterialPresetManager& materialMgr, SidebarBoundValues& bound,
                         std::function<void()> onUpdateCurrent, QWidget* parent = nullptr);

    const std::optional<stencil::Uuid>& editingPresetID() const { return editingPresetID_; }
    void setEditingPresetID(std::optional<stencil::Uuid> id);

    void addProfile();
    void deleteProfile();
    void makeEditedProfileActive();
    void finish();

protected:
    // The list's rows wrap their text to its width: a new width measures them again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Index of the edited profile in the library, or none.
    std::optional<size_t> editedIndex() const;
    void rebuildList();
    void refreshRowTexts();
    void showEditor();
    QWidget* buildEditor();

    stencil::MaterialPresetManager& materialMgr_;
    SidebarBoundValues& bound_;
    std::function<void()> onUpdateCurrent_;
    std::optional<stencil::Uuid> editingPresetID_;

    QListWidget* list_;
    QPushButton* delete_;
    QStackedWidget* right_;
    QWidget* editor_;
    QLineEdit* name_ = nullptr;
    std::vector<DeferredNumberField*> numberFields_;
    std::vector<std::pair<QLabel*, bool>> unitLabels_;  // label, is the speed
};

/*
 * Edits the library of material presets in a modal dialog, where a list picks a profile and a form
 * changes it in place. The edited profile is remembered by id, and editedIndex turns that into a
 * position whenever a handler needs one. setEditingPresetID switches profiles and brings the list,
 * the delete button and the form into line. List rows match presets by position, so after an
 * addition or removal rebuildList has to run before setEditingPresetID. The active profile, kept
 * through bound_, is separate from the edited one: selecting a row leaves it alone.
 */
#include "sidebar/MaterialManagerSheet.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kit/DeferredNumberField.h"
#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"
#include "sidebar/LibrarySheetFrame.h"
#include "sidebar/SidebarBoundValues.h"

namespace {

// Item data slot for the preset's id as text, which lets a clicked row be traced back to its
// preset.
constexpr int uuidRole = Qt::UserRole + 1;

QFont sized(QFont font, int pointSize, QFont::Weight weight = QFont::Normal)
{
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

// Builds the second line of a list row. bridgeWidth is multiplied by 0.25 before formatting, so a
// stored 4 goes in as 1, while the frame margin goes in as stored.
QString profileSummary(const stencil::MaterialPreset& preset)
{
    return locf("%@ • Steg: %@ • Rand: %@", {formatSpeed(preset.speedMMPerSec),
                                               formatLength(2, preset.bridgeWidth * 0.25),
                                               formatLength(0, preset.frameMarginMM)});
}

}  // namespace

// Both references are kept for the life of the sheet, so the manager and the bound values must
// outlive it. onUpdateCurrent may be empty; it is tested before each call.
MaterialManagerSheet::MaterialManagerSheet(stencil::MaterialPresetManager& materialMgr, SidebarBoundValues& bound,
                                           std::function<void()> onUpdateCurrent, QWidget* parent)
    : QDialog(parent), materialMgr_(materialMgr), bound_(bound), onUpdateCurrent_(std::move(onUpdateCurrent))
{
    setObjectName(QStringLiteral("materialManagerSheet"));
    setWindowTitle(loc("Materialprofile & Schnittgeschwindigkeiten"));
    setModal(true);
    setFixedSize(720, 460);

    // The list column gets 260 to 300 pixels here instead of the frame's default 200 to 240. The
    // frame itself is needed only in this constructor, and the pointers used later are copied into
    // members.
    const LibrarySheetFrame frame(this, {loc("Materialprofile & Schnittgeschwindigkeiten"), QStringLiteral("profiles"), 260, 300, 10, 8});
    connect(frame.done, &QPushButton::clicked, this, &MaterialManagerSheet::finish);
    QSplitter* split = frame.split;
    list_ = frame.list;
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights depend on the width available for wrapping, so the viewport's resizes are
    // watched in eventFilter.
    list_->viewport()->installEventFilter(this);
    auto* add = new QPushButton(QStringLiteral("+ ") + loc("Neu"), frame.listColumn);
    add->setObjectName(QStringLiteral("new"));
    // Without this, a focused button in a dialog would take over Enter from the default button
    // "Fertig".
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &MaterialManagerSheet::addProfile);
    delete_ = new QPushButton(loc("Löschen"), frame.listColumn);
    delete_->setObjectName(QStringLiteral("delete"));
    delete_->setAutoDefault(false);
    connect(delete_, &QPushButton::clicked, this, &MaterialManagerSheet::deleteProfile);
    frame.bar->addWidget(add);
    frame.bar->addWidget(delete_);
    frame.bar->addStretch(1);

    right_ = frame.detail;
    right_->setMinimumWidth(380);
    auto* placeholder = new QLabel(loc("Wähle ein Profil aus der linken Liste"), right_);
    placeholder->setObjectName(QStringLiteral("placeholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setForegroundRole(QPalette::PlaceholderText);
    // The placeholder must be added before the editor: showEditor addresses them as page 0 and
    // page 1.
    right_->addWidget(placeholder);
    editor_ = buildEditor();
    right_->addWidget(editor_);
    // Extra width goes to the detail side. The two starting sizes add up to the fixed dialog
    // width, 300 + 420 = 720.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 420});

    // Reacts to row changes made by the user. The row's stored id text is compared with each
    // preset's id, and the first match becomes the edited profile. A row of -1 means that no row
    // is current and leaves the form as it is.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) return;
        const QVariant id = list_->item(row)->data(uuidRole);
        const std::string text = id.toString().toStdString();
        for (const stencil::MaterialPreset& preset : materialMgr_.presets())
            if (preset.id.toString() == text) {
                setEditingPresetID(preset.id);
                return;
            }
    });

    // Rows have to exist before one can be selected, and the editor's widgets before they can be
    // filled, so both precede the first selection.
    rebuildList();
    // The active profile is selected and shown first.
    setEditingPresetID(bound_.selectedPreset().id);
}

// Creates the form once; switching profiles only refills it. The fields hold no preset of their
// own but look up the edited one at the moment of each read or write.
QWidget* MaterialManagerSheet::buildEditor()
{
    auto* editor = new QWidget(right_);
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* heading = new QLabel(loc("Profil-Eigenschaften"), editor);
    heading->setFont(sized(font(), 12, QFont::Bold));
    column->addWidget(heading);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* nameCaption = new QLabel(loc("Profilname:"), editor);
    nameCaption->setFont(sized(font(), 12));
    grid->addWidget(nameCaption, 0, 0);
    name_ = new QLineEdit(editor);
    name_->setObjectName(QStringLiteral("profileName"));
    name_->setMinimumWidth(200);
    // textEdited fires for typing only, not for setText. That keeps the translated name which
    // showEditor puts into the field from being written back as the stored name.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const std::optional<size_t> index = editedIndex();
        if (!index) return;
        materialMgr_.modifyPresets([&](std::vector<stencil::MaterialPreset>& presets) {
            presets[*index].name = text.toStdString();
        });
        refreshRowTexts();
    });
    grid->addWidget(name_, 0, 1);
    column->addLayout(grid);

    // Editing a row writes into the library; it is stored by the sheet's next save.
    const auto addRow = [&](const char* caption, double stencil::MaterialPreset::* field, bool pixels, int digits,
                            bool speed, const char* objectName) {
        // The name row occupies row 0, so rowCount returns 1 on the first call and the five number
        // rows land in rows 1 to 5.
        const int row = grid->rowCount();
        auto* label = new QLabel(appLanguageLocalizer(QString::fromUtf8(caption)), editor);
        label->setFont(sized(font(), 12));
        grid->addWidget(label, row, 0);
        // These closures outlive buildEditor, so they capture the member pointer by value and find
        // the preset anew each time; a stored index could point at another profile after a
        // deletion. With no edited profile, reading gives 0 and writing does nothing.
        Binding<double> stored{[this, field] {
                                   const std::optional<size_t> index = editedIndex();
                                   return index ? materialMgr_.presets()[*index].*field : 0.0;
                               },
                               [this, field](double value) {
                                   const std::optional<size_t> index = editedIndex();
                                   if (!index) return;
                                   materialMgr_.modifyPresets([&](std::vector<stencil::MaterialPreset>& presets) {
                                       presets[*index].*field = value;
                                   });
                                   refreshRowTexts();
                               }};
        // Fields kept in pixels and fields kept in plain length units need different conversions;
        // the flag picks the one that wraps the stored value.
        auto* numberField = new DeferredNumberField(pixels ? pixelLengthBinding(stored) : unitLengthBinding(stored), digits,
                                               editor);
        numberField->setObjectName(QString::fromUtf8(objectName));
        numberField->setFixedWidth(80);
        auto* unit = new QLabel(editor);
        unit->setFont(sized(font(), 11));
        unit->setForegroundRole(QPalette::PlaceholderText);
        auto* cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(numberField);
        cell->addWidget(unit);
        cell->addStretch(1);
        grid->addLayout(cell, row, 1);
        numberFields_.push_back(numberField);
        // The flag is kept with the label because showEditor rewrites the unit text and adds "/s"
        // for the speed row.
        unitLabels_.emplace_back(unit, speed);
    };
    addRow(LOC_NOOP("Schnittgeschwindigkeit:"), &stencil::MaterialPreset::speedMMPerSec, false, 3, true, "speed");
    addRow(LOC_NOOP("Stegbreite:"), &stencil::MaterialPreset::bridgeWidth, true, 2, false, "bridgeWidth");
    addRow(LOC_NOOP("Randzugabe (Rahmen):"), &stencil::MaterialPreset::frameMarginMM, false, 3, false, "frameMargin");
    addRow(LOC_NOOP("Überlappung (Bleed):"), &stencil::MaterialPreset::bleed, true, 2, false, "bleed");
    addRow(LOC_NOOP("Detail-Clean-Filter:"), &stencil::MaterialPreset::cleanVal, true, 2, false, "cleanVal");

    column->addStretch(1);
    auto* actions = new QHBoxLayout;
    auto* makeActive = new QPushButton(loc("Als aktives Profil auswählen"), editor);
    makeActive->setObjectName(QStringLiteral("makeActive"));
    makeActive->setAutoDefault(false);
    connect(makeActive, &QPushButton::clicked, this, &MaterialManagerSheet::makeEditedProfileActive);
    actions->addWidget(makeActive);
    actions->addStretch(1);
    column->addLayout(actions);
    return editor;
}

// Returns nothing both when no profile is chosen and when the chosen id is no longer in the
// library, so callers treat the two cases alike. The index holds only until the presets are next
// added to or removed from.
std::optional<size_t> MaterialManagerSheet::editedIndex() const
{
    if (!editingPresetID_) return std::nullopt;
    const std::vector<stencil::MaterialPreset>& presets = materialMgr_.presets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].id == *editingPresetID_) return i;
    return std::nullopt;
}

void MaterialManagerSheet::setEditingPresetID(std::optional<stencil::Uuid> id)
{
    editingPresetID_ = id;
    const std::optional<size_t> index = editedIndex();
    {
        // Selecting the row would otherwise emit currentRowChanged, whose handler calls this
        // method again.
        const QSignalBlocker quiet(list_);
        list_->setCurrentRow(index ? int(*index) : -1);
        if (!index) list_->clearSelection();
    }
    // The last profile cannot be deleted from here: with two profiles the button is enabled, and
    // once one is gone it is disabled.
    delete_->setEnabled(index.has_value() && materialMgr_.presets().size() >= 2);
    showEditor();
}

void MaterialManagerSheet::showEditor()
{
    const std::optional<size_t> index = editedIndex();
    if (!index) {
        right_->setCurrentIndex(0);
        return;
    }
    right_->setCurrentIndex(1);
    const stencil::MaterialPreset& preset = materialMgr_.presets()[*index];
    // A built-in profile reads in the chosen language; what the user types becomes the profile's own name.
    const QString name = materialProfileDisplayName(preset.name);
    // Setting an identical text would still move the cursor to the end, so the field is left alone
    // when nothing changed.
    if (name_->text() != name) name_->setText(name);
    const QString unit = unitInchEnabled() ? QStringLiteral("in") : QStringLiteral("mm");
    for (auto& [label, speed] : unitLabels_) label->setText(speed ? unit + QStringLiteral("/s") : unit);
    for (DeferredNumberField* field : numberFields_) {
        field->clearFocus();
        field->refresh();
    }
}

// Only observes the resize; the event still goes on to the base class and the viewport.
bool MaterialManagerSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_->viewport() && event->type() == QEvent::Resize) refreshRowTexts();
    return QDialog::eventFilter(watched, event);
}

void MaterialManagerSheet::rebuildList()
{
    // Clearing the list changes its current row, and the blocked signal keeps that from switching
    // the edited profile halfway through. Callers select a row again afterwards.
    const QSignalBlocker quiet(list_);
    list_->clear();
    for (const stencil::MaterialPreset& preset : materialMgr_.presets()) {
        auto* item = new QListWidgetItem(list_);
        item->setData(uuidRole, QString::fromStdString(preset.id.toString()));
    }
    refreshRowTexts();
}

// Updates rows in place, pairing row n with preset n, so the selection and the cell labels survive
// an edit. The loop stops at the shorter of the two, which makes a mismatch in length harmless to
// indexing.
void MaterialManagerSheet::refreshRowTexts()
{
    const std::vector<stencil::MaterialPreset>& presets = materialMgr_.presets();
    for (int row = 0; row < list_->count() && row < int(presets.size()); ++row) {
        QListWidgetItem* item = list_->item(row);
        const stencil::MaterialPreset& preset = presets[size_t(row)];
        auto* cell = qobject_cast<QLabel*>(list_->itemWidget(item));
        // A freshly built row has no label yet; later passes reuse the one created here.
        if (!cell) {
            cell = new QLabel(list_);
            cell->setTextFormat(Qt::RichText);
            // Long profile names wrap within the column instead of running under a scroll bar.
            cell->setWordWrap(true);
            cell->setContentsMargins(4, 2, 4, 2);
            list_->setItemWidget(item, cell);
        }
        const QString name = materialProfileDisplayName(preset.name);
        const QString summary = profileSummary(preset);
        // The visible text lives in the label, not in the item, so the item needs its own text for
        // screen readers.
        item->setData(Qt::AccessibleTextRole, name + QLatin1Char('\n') + summary);
        // Rich text knows no palette roles: the summary's colour is written out.
        const QString secondary = list_->palette().color(QPalette::PlaceholderText).name();
        // The name is user text and is escaped so that characters such as "<" show literally.
        // Passing all three strings to one arg call also keeps a "%2" inside a name from being
        // replaced.
        cell->setText(QStringLiteral("<div style='font-size:12pt; font-weight:600'>%1</div>"
                                     "<div style='font-size:10pt; color:%3'>%2</div>")
                          .arg(name.toHtmlEscaped(), summary.toHtmlEscaped(), secondary));
        // Before the first layout the viewport can be too narrow to measure against: a width of 40
        // is replaced by 280, while 270 is used as it is. The later resize corrects the estimate.
        const int width = list_->viewport()->width() > 50 ? list_->viewport()->width() : 280;
        // An item does not take its height from its cell widget, so the wrapped height is handed
        // over explicitly.
        item->setSizeHint(QSize(width, cell->heightForWidth(width)));
    }
}

// The new profile becomes the edited and the active one at once. The list is rebuilt first, since
// its row must exist to be selected.
void MaterialManagerSheet::addProfile()
{
    const stencil::MaterialPreset added =
        materialMgr_.addPreset(loc("Neues Materialprofil").toStdString(), 5, 1, 2, 20, 40);
    rebuildList();
    setEditingPresetID(added.id);
    bound_.setSelectedPreset(added);
    if (onUpdateCurrent_) onUpdateCurrent_();
}

// Whichever profile was removed, the first remaining one becomes both edited and active, and the
// callback runs after that switch.
void MaterialManagerSheet::deleteProfile()
{
    const std::optional<size_t> index = editedIndex();
    if (!index) return;
    materialMgr_.deletePreset(int(*index));
    rebuildList();
    if (materialMgr_.presets().empty()) {
        // The old id no longer matches anything, so this call clears the selection, disables
        // deleting and shows the placeholder.
        setEditingPresetID(editingPresetID_);
        return;
    }
    // A copy, so it does not depend on the manager's vector while the calls below run.
    const stencil::MaterialPreset first = materialMgr_.presets().front();
    setEditingPresetID(first.id);
    bound_.setSelectedPreset(first);
    if (onUpdateCurrent_) onUpdateCurrent_();
}

// Hands the edited profile over as the active one, tells the owner and then saves at once, without
// waiting for the sheet to be closed by "Fertig".
void MaterialManagerSheet::makeEditedProfileActive()
{
    const std::optional<size_t> index = editedIndex();
    if (!index) return;
    bound_.setSelectedPreset(materialMgr_.presets()[*index]);
    if (onUpdateCurrent_) onUpdateCurrent_();
    materialMgr_.savePresets();
}

void MaterialManagerSheet::finish()
{
    // Enter can trigger the default button without moving the focus, so a number still being typed
    // has to be committed before the save for it to be included.
    for (DeferredNumberField* field : numberFields_)
        if (field->hasFocus()) field->commitEditedNumber();
    materialMgr_.savePresets();
    accept();
}

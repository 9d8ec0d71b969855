#include "window/LayerNameField.h"

#include <QFocusEvent>

#include "sidebar/SidebarLook.h"

LayerNameField::LayerNameField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("layerNameField"));
    setFrame(false);
    setFont(sidebarFont(10, QFont::Medium));
    // Plain text on the row: no background of its own, the hint in the secondary grey.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    look.setColor(QPalette::Text, sidebarPrimaryTextColor());
    look.setColor(QPalette::PlaceholderText, sidebarSecondaryTextColor());
    setPalette(look);
    setAutoFillBackground(false);
    connect(this, &QLineEdit::returnPressed, this, &LayerNameField::commit);
}

void LayerNameField::setPlaceholder(const QString& placeholder)
{
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
}

void LayerNameField::setStored(const QString& stored)
{
    const bool first = stored_.isNull();
    stored_ = stored.isNull() ? QStringLiteral("") : stored;
    // What the user is typing wins over a name stored meanwhile.
    if (hasFocus() && !first) return;
    if (text() != stored_) setText(stored_);
}

void LayerNameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    commit();
}

void LayerNameField::commit()
{
    if (onCommit) onCommit(text());
}

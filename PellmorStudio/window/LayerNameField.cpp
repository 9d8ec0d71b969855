#include "window/LayerNameField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

#include "sidebar/SidebarLook.h"

LayerNameField::LayerNameField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("layerNameField"));
    setFrame(false);
    setFont(sidebarFont(10, QFont::Medium));
    // Only a click opens the field for typing: Tab passes it by, and a button switched off next to it
    // cannot hand it the focus.
    setFocusPolicy(Qt::ClickFocus);
    // Plain text on the row: no background of its own, the hint in the secondary grey.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette look = palette();
    look.setColor(QPalette::Base, Qt::transparent);
    look.setColor(QPalette::Text, sidebarPrimaryTextColor());
    look.setColor(QPalette::PlaceholderText, sidebarSecondaryTextColor());
    setPalette(look);
    setAutoFillBackground(false);
    connect(this, &QLineEdit::returnPressed, this, &LayerNameField::finishEditing);
}

void LayerNameField::setPlaceholder(const QString& placeholder)
{
    if (placeholderText() != placeholder) setPlaceholderText(placeholder);
}

void LayerNameField::setStored(const QString& stored)
{
    const QString value = stored.isNull() ? QStringLiteral("") : stored;
    const bool first = stored_.isNull();
    if (!first && value == stored_) return;
    stored_ = value;
    // What the user is typing wins over a name stored meanwhile.
    if (hasFocus() && !first) return;
    if (text() != stored_) setText(stored_);
}

void LayerNameField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // While the field is being edited, a press anywhere else in the window ends the edit, also on parts of
    // the window that take no focus themselves (the preview ground, the rows, the labels).
    qApp->installEventFilter(this);
}

void LayerNameField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!hasFocus()) qApp->removeEventFilter(this);
    commit();
}

void LayerNameField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        setText(stored_);
        finishEditing();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool LayerNameField::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && hasFocus()) {
        auto* target = qobject_cast<QWidget*>(watched);
        if (target && target != this && !isAncestorOf(target) && target->window() == window()) finishEditing();
    }
    return QLineEdit::eventFilter(watched, event);
}

void LayerNameField::finishEditing()
{
    // Leaving the field commits the text.
    if (hasFocus()) window()->setFocus(Qt::OtherFocusReason);
    else commit();
}

void LayerNameField::commit()
{
    if (onCommit) onCommit(text());
}

/*
 * Lays out a fixed row: a tinted symbol on the left, and a bold title above a wrapping note on the
 * right. The constructor sets fonts, colours and symbol once, while the texts come from a separate
 * step that it runs last and that can be repeated.
 */
#include "window/BleachInfoRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "kit/SectionStyles.h"
#include "sidebar/SidebarLook.h"

BleachInfoRow::BleachInfoRow(QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), title_(new QLabel(this)), note_(new QLabel(this))
{
    setObjectName(QStringLiteral("bleachInfoRow"));
    title_->setObjectName(QStringLiteral("bleachTitle"));
    title_->setFont(sidebarFont(11, QFont::Bold));
    setTextColor(title_, sidebarPrimaryTextColor());
    note_->setObjectName(QStringLiteral("bleachNote"));
    note_->setFont(sidebarFont(9));
    note_->setWordWrap(true);
    setSecondaryText(note_);
    icon_->setPixmap(sidebarSymbol(QStringLiteral("drop.degreesign"), defaultSectionTint(), 15, this));

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(title_);
    texts->addWidget(note_);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(8);
    // Stretch 0 against 1: the symbol keeps its own width and the texts take the rest, which gives
    // the note its width for wrapping.
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    retranslate();
}

// The labels hold finished strings, so this has to be called again after a language change; layout
// and styling stay as they are.
void BleachInfoRow::retranslate()
{
    title_->setText(loc("Bleach-Schablone"));
    note_->setText(loc("Eine Schablone ohne Farben: Alle Bereiche außer dem dunkelsten Ton werden mit Bleiche "
                       "freigelegt."));
}

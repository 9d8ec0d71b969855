/*
 * Turns a separation report into a headline with the requested and produced counts and a list of
 * reasons, and shows both beside an info symbol on a faint card. The two free functions build the
 * texts from the report alone; the constructor lays out the symbol, an empty headline and an empty
 * column, which setReport fills. The report itself is not kept, so a language change needs another
 * setReport call. The text getters read the labels back and so return what is on display.
 */
#include "sidebar/SeparationHint.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "sidebar/SidebarLook.h"

QString separationHeadline(const stencil::SeparationReport& report)
{
    // The noun is settled first because one layer needs the singular: 5 requested and 1 produced
    // reads "5 gewählt – das Bild ergibt 1 Schicht."
    const QString produced =
        report.produced == 1 ? loc("1 Schicht") : locf("%@ Schichten", {QString::number(report.produced)});
    return locf("%@ gewählt – das Bild ergibt %@.", {QString::number(report.requested), produced});
}

QStringList separationReasons(const stencil::SeparationReport& report)
{
    QStringList lines;
    if (report.flatColors)
        lines << loc("Das Bild besteht aus wenigen klaren Farben – jede bekommt genau eine Folie.");
    if (report.mergedSimilar > 0) lines << loc("Fast gleiche Farbtöne wurden zusammengelegt.");
    if (report.extraSubstrate >= 1)
        lines << loc("Töne nahe der Malgrundfarbe brauchen keine Folie (Malgrund-Toleranz).");
    // Added only when none of the three causes above applies; it keeps the list from being empty.
    if (lines.isEmpty()) lines << loc("Mehr Farben unterscheidet das Bild nicht.");
    return lines;
}

SeparationHint::SeparationHint(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(5);
    symbol_ = new QLabel(this);
    symbol_->setPixmap(sidebarSymbol(QStringLiteral("info.circle"), sidebarSecondaryTextColor(), 11, this));
    symbol_->setContentsMargins(0, 1, 0, 0);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    headline_ = new QLabel(this);
    headline_->setFont(sidebarFont(10, QFont::DemiBold));
    headline_->setWordWrap(true);
    texts->addWidget(headline_);
    reasons_ = new QVBoxLayout;
    reasons_->setSpacing(2);
    texts->addLayout(reasons_);
    row->addLayout(texts, 1);
}

void SeparationHint::setReport(const stencil::SeparationReport& report)
{
    headline_->setText(separationHeadline(report));
    // takeAt hands over only the layout item. The label is a child of this widget and would stay
    // on screen under the new lines if it were not deleted as well.
    while (QLayoutItem* item = reasons_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& line : separationReasons(report)) {
        auto* label = new QLabel(line, this);
        label->setFont(sidebarFont(10));
        label->setWordWrap(true);
        setSecondaryText(label);
        reasons_->addWidget(label);
    }
}

QString SeparationHint::headlineText() const { return headline_->text(); }

QStringList SeparationHint::reasonTexts() const
{
    QStringList texts;
    for (int i = 0; i < reasons_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(reasons_->itemAt(i)->widget())) texts << label->text();
    return texts;
}

void SeparationHint::paintEvent(QPaintEvent*)
{
    // Runs before the child labels paint, so the card lies behind the texts.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = sidebarPrimaryTextColor();
    fill.setAlphaF(0.05);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 5, 5);
}

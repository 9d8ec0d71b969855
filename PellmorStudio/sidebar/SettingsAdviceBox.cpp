/*
 * Shows the current advice as a column of cards, each with a symbol, a title, a detail and a
 * button that hides it. The box holds no advice itself: refresh asks the callbacks for the advice
 * and the hidden ids, then builds a row for each advice left. A click on a hide button reports the
 * id through the dismiss callback and refreshes again, so the list follows what the callbacks
 * return. Changed settings or a changed language show up only after a further refresh.
 */
#include "sidebar/SettingsAdviceBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/LanguageService.h"
#include "sidebar/SidebarLook.h"

namespace {

// Works in two steps: arg puts the decimals into the pattern, so 2 turns "%.%1f" into "%.2f", and
// fillTemplate then fills in the number.
QString fixed(double value, int decimals)
{
    return fillTemplate(QStringLiteral("%.%1f").arg(decimals), {value});
}

QString whole(int64_t value) { return QString::number(value); }

// The rounded card behind one advice: orange for a warning, a faint grey for information.
class AdviceRow : public QWidget {
public:
    AdviceRow(bool warning, QWidget* parent) : QWidget(parent), warning_(warning) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = warning_ ? sidebarOrange() : sidebarPrimaryTextColor();
        fill.setAlphaF(warning_ ? 0.12 : 0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }

private:
    // Set once at construction; a changed level appears through a new row, since refresh replaces
    // the rows.
    bool warning_;
};

}  // namespace

// Tests the advice for one kind after another and returns at the first match. Some kinds choose
// between two texts by their own values.
QPair<QString, QString> adviceTexts(const stencil::SettingsAdvice& advice)
{
    using A = stencil::SettingsAdvice;
    if (const auto* a = advice.get<A::DetailClean>()) {
        // With a measured loss the text names the spots and their area; with a count of 0 only the
        // high level itself is reported.
        if (a->lostCount > 0)
            return {locf("%@ dunkle Stelle(n) (zusammen %@ mm²) bekommen keine Folie.",
                         {whole(a->lostCount), fixed(a->lostAreaMM2, 0)}),
                    locf("Detail-Clean niedriger stellen (aktuell Stufe %@), damit feine Linien bleiben. Linien unter etwa 1,2 mm sind als Folie kaum schneidbar – im Original verbreitern oder weglassen.",
                         {whole(a->level)})};
        return {locf("Detail-Clean steht hoch (Stufe %@).", {whole(a->level)}),
                loc("Kleine Details werden entfernt. Bei feinen Motiven eine Stufe niedriger stellen und das Ergebnis in der Vorschau prüfen.")};
    }
    if (const auto* a = advice.get<A::Substrate>()) {
        // The limit is exclusive: a tolerance of 16 gets the warning about lighter tones, while
        // exactly 15 falls through to the text with the image share.
        if (a->toleranceDE > 15)
            return {locf("Hohe Malgrund-Toleranz (%@): auch hellere Töne gelten als Malgrund.",
                         {fixed(a->toleranceDE, 0)}),
                    loc("Wenn helle Bildstellen fehlen: Toleranz senken. Nur Töne, die wirklich wie der Malgrund aussehen, sollen ohne Folie bleiben.")};
        return {locf("%@ %% des Bildes gelten als Malgrund und bekommen keine Folie.", {whole(a->sharePercent)}),
                loc("Stimmt das nicht, Malgrundfarbe prüfen oder die Toleranz senken. Bei hellem Papier ist das normal.")};
    }
    // Two decimals keep close widths apart: 0.75 against 0.80 would both read 0.8 or 1 with fewer.
    if (const auto* a = advice.get<A::BridgeBelowMinimum>())
        return {locf("Steg %@ mm ist schmaler als der Mindeststeg %@ mm.", {fixed(a->bridgeMM, 2), fixed(a->minMM, 2)}),
                loc("Die Folie kann an den Stegen reißen. Stegbreite auf mindestens den Mindeststeg erhöhen oder ein stabileres Material wählen.")};
    if (const auto* a = advice.get<A::BleedHigh>())
        return {locf("Hoher Bleed (%@ mm): die Farben überlappen deutlich.", {fixed(a->mm, 2)}),
                loc("Feine Details können verdeckt werden. Für Fotos genügt meist 0,25 bis 0,5 mm.")};
    if (const auto* a = advice.get<A::SmoothingHigh>())
        return {locf("Starke Glättung (Stufe %@).", {whole(a->level)}),
                loc("Ecken und Spitzen werden gerundet und können kleine Spalte (um 1 mm) öffnen. Bei spitzen Formen die Glättung auf Stufe 2 bis 3 senken.")};
    if (const auto* a = advice.get<A::ManyLayers>())
        return {locf("%@ Folien.", {whole(a->count)}),
                loc("Jede Folie bringt zusätzliche Passungenauigkeit und Arbeit. Weniger Schichten (K) wählen oder die Farben im Bild vorher zusammenfassen.")};
    if (const auto* a = advice.get<A::Stability>()) {
        // With stable bridges switched on, the remaining advice concerns their spacing; with them
        // off, it is to switch them on.
        if (a->stable)
            return {locf("Großer Abstand zwischen Stegen (%@ mm).", {fixed(a->spanMM, 0)}),
                    loc("Große Teile können sich verziehen. Abstand auf etwa 40 bis 60 mm senken.")};
        return {loc("Stabile Stege sind aus."),
                loc("Lange Stege können sich verziehen. Stabile Stege einschalten, besonders bei großen Inseln.")};
    }
    if (const auto* a = advice.get<A::WeakIslands>()) {
        // Both modes share the title, but only the unsplit one is told to switch on the split
        // sheet, as that hint would be pointless when it is already on.
        const QString title = locf("%@ Insel(n) hängen nur an wenigen oder dünnen Stegen.", {whole(a->count)});
        if (a->splitMode)
            return {title, loc("Steg-Abstand verringern, Stegbreite vergrößern oder die Stege dort von Hand ergänzen.")};
        return {title, loc("Geteilte Folie einschalten, dann übernimmt Teil B die Verbindung. Sonst Stege von Hand ergänzen.")};
    }
    if (const auto* a = advice.get<A::ManyAccents>())
        return {locf("%@ Akzentfarben.", {whole(a->count)}),
                loc("Jede Akzentfarbe bringt eine zusätzliche Folie. Nur für wirklich wichtige kleine Farben verwenden.")};
    if (advice.is<A::BleedNone>())
        return {loc("Bleed steht auf 0."),
                loc("Zwischen den Farben können schmale Spalte bleiben. Bleed auf 0,25 mm (Stufe 1) stellen, wenn die Farben lückenlos aneinander grenzen sollen.")};
    // Whatever matched no test above gets this background text, so a new kind of advice needs its
    // own branch before this line.
    return {loc("Der Hintergrund wird entfernt."),
            loc("Die Fläche außerhalb des Motivs bekommt keine Folie. Die Umriss-Schablone mit exportieren und mitschneiden, sonst fehlt der Rand.")};
}

// The callbacks are stored first because refresh already calls them here. Whatever they read must
// be ready before the box is built and must stay alive as long as the box can refresh.
SettingsAdviceBox::SettingsAdviceBox(AdviceSource advice, DismissedGetter dismissed, DismissHandler dismiss,
                                     QWidget* parent)
    : QWidget(parent), advice_(std::move(advice)), dismissed_(std::move(dismissed)), dismiss_(std::move(dismiss))
{
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    refresh();
}

void SettingsAdviceBox::refresh()
{
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // A click on a row's hide button leads here while that button is still emitting its
            // signal, so deleting the row at once would destroy the sender under its own call.
            // deleteLater waits for the event loop, and hide takes the old row off the screen
            // until then.
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    shownIds_.clear();
    // A callback that was not supplied counts as nothing hidden, or below as no advice at all.
    const QSet<QString> hidden = dismissed_ ? dismissed_() : QSet<QString>();
    const std::vector<stencil::SettingsAdvice> all = advice_ ? advice_() : std::vector<stencil::SettingsAdvice>();
    for (const stencil::SettingsAdvice& advice : all) {
        const QString id = QString::fromStdString(advice.id());
        if (hidden.contains(id)) continue;
        // Recorded in step with the rows, so the ids keep the order of the source: advice a, b, c
        // with b hidden gives a, c.
        shownIds_ << id;
        rows_->addWidget(makeRow(advice));
    }
    setVisible(!shownIds_.isEmpty());
}

QStringList SettingsAdviceBox::shownAdviceIds() const { return shownIds_; }

// Creates the row as a child of the box but leaves placing it in the column to refresh. Its texts
// are taken in the language of this moment.
QWidget* SettingsAdviceBox::makeRow(const stencil::SettingsAdvice& advice)
{
    const bool warning = advice.level() == stencil::SettingsAdvice::Level::warning;
    // A copy of its own, since the click handler needs the id long after the advice list in
    // refresh is gone.
    const QString id = QString::fromStdString(advice.id());
    auto* row = new AdviceRow(warning, this);
    row->setObjectName(QStringLiteral("advice_") + id);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(5);

    auto* symbol = new QLabel(row);
    symbol->setObjectName(QStringLiteral("adviceSymbol"));
    symbol->setPixmap(warning ? sidebarSymbol(QStringLiteral("exclamationmark.triangle.fill"), sidebarOrange(), 11, this)
                              : sidebarSymbol(QStringLiteral("info.circle"), sidebarSecondaryTextColor(), 11, this));
    // Makes the level readable from the label, which its pixmap alone would not tell.
    symbol->setProperty("warning", warning);
    symbol->setContentsMargins(0, 1, 0, 0);
    layout->addWidget(symbol, 0, Qt::AlignTop);

    const auto [titleText, detailText] = adviceTexts(advice);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(titleText, row);
    title->setObjectName(QStringLiteral("adviceTitle"));
    title->setFont(sidebarFont(10, QFont::DemiBold));
    title->setWordWrap(true);
    auto* detail = new QLabel(detailText, row);
    detail->setObjectName(QStringLiteral("adviceDetail"));
    detail->setFont(sidebarFont(10));
    detail->setWordWrap(true);
    setSecondaryText(detail);
    texts->addWidget(title);
    texts->addWidget(detail);
    // The stretch gives the texts all spare width, which keeps the hide button at the right edge.
    layout->addLayout(texts, 1);

    auto* hide = new QToolButton(row);
    hide->setObjectName(QStringLiteral("adviceHide"));
    hide->setAutoRaise(true);
    hide->setIcon(QIcon(sidebarSymbol(QStringLiteral("xmark"), sidebarSecondaryTextColor(), 8, this)));
    hide->setIconSize(QSize(8, 8));
    hide->setToolTip(loc("Hinweis ausblenden"));
    layout->addWidget(hide, 0, Qt::AlignTop);
    // The order matters: dismiss_ has to record the id before refresh asks for the hidden ids,
    // otherwise the row would be built again. A handler that records it later, or none at all,
    // leaves the advice in the list.
    connect(hide, &QToolButton::clicked, this, [this, id] {
        if (dismiss_) dismiss_(id);
        refresh();
    });
    return row;
}

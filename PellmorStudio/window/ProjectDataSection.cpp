/*
 * Builds six caption and value label pairs once, then only rewrites their texts: the constructor
 * lays out the grid and ends with a refresh, and every later refresh reads the view model and the
 * bound values anew. Nothing here listens for changes, so the figures stay as they were until
 * refresh is called. The label arrays are filled in the constructor's loop, which therefore has to
 * run before the first refresh.
 */
#include "window/ProjectDataSection.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "kit/DisplayNames.h"
#include "kit/LanguageService.h"
#include "kit/UnitFormat.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarLook.h"
#include "viewmodel/StencilProjectViewModel.h"

namespace {

// Sets the two cutting results, rows 4 and 5, apart from the figures above them.
QColor figureCyan() { return QColor(100, 210, 255); }

}  // namespace

ProjectDataSection::ProjectDataSection(StencilProjectViewModel& projectVM, SidebarBoundValues& bound, QWidget* parent)
    : QWidget(parent), projectVM_(projectVM), bound_(bound), title_(new QLabel(this))
{
    setObjectName(QStringLiteral("projectDataSection"));
    title_->setObjectName(QStringLiteral("projectDataTitle"));
    title_->setFont(sidebarFont(11, QFont::Bold));
    setSecondaryText(title_);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(4);
    for (int row = 0; row < rowCount; ++row) {
        captions_[row] = new QLabel(this);
        captions_[row]->setObjectName(QStringLiteral("projectDataCaption%1").arg(row));
        captions_[row]->setFont(sidebarFont(11));
        setSecondaryText(captions_[row]);
        values_[row] = new QLabel(this);
        values_[row]->setObjectName(QStringLiteral("projectDataValue%1").arg(row));
        values_[row]->setFont(sidebarFont(11, QFont::Bold));
        setTextColor(values_[row], row >= 4 ? figureCyan() : sidebarPrimaryTextColor());
        // The column is narrow: long captions break between words, and the profile with its speed, too
        // long to share a line with its caption, takes the whole width of the line below it.
        captions_[row]->setWordWrap(true);
        values_[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const int line = row > 3 ? row + 1 : row;
        grid->addWidget(captions_[row], line, 0, Qt::AlignVCenter);
        if (row == 3) {
            values_[row]->setWordWrap(true);
            // With its width hint ignored, a long profile name wraps within the width the column
            // has instead of forcing the whole column wider.
            values_[row]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            grid->addWidget(values_[row], line + 1, 0, 1, 2);
        } else {
            grid->addWidget(values_[row], line, 1, Qt::AlignVCenter);
        }
    }
    // Spare width goes to the captions, which keeps the values at their own width against the
    // right edge.
    grid->setColumnStretch(0, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(title_);
    column->addLayout(grid);
    refresh();
}

// Null for a row outside 0 to 5, as for the captions below.
QLabel* ProjectDataSection::valueLabel(int row) const { return row >= 0 && row < rowCount ? values_[row] : nullptr; }

QLabel* ProjectDataSection::captionLabel(int row) const
{
    return row >= 0 && row < rowCount ? captions_[row] : nullptr;
}

// Minutes are not split into hours: 125 s gives "~2 min 05 s" and 3725 s gives "~62 min 05 s".
QString ProjectDataSection::timeText(qint64 seconds)
{
    seconds = std::max<qint64>(seconds, 0);
    return QString::asprintf("~%d min %02d s", int(seconds / 60), int(seconds % 60));
}

void ProjectDataSection::refresh()
{
    // Title and captions are set here and not in the constructor, so a refresh also picks up a
    // changed language.
    title_->setText(loc("PROJEKT- & ZUSCHNITT-DATEN"));
    captions_[0]->setText(loc("Anzahl Folien:"));
    captions_[1]->setText(loc("Motivgröße:"));
    captions_[2]->setText(loc("Gesamtgröße (inkl. Rahmen):"));
    captions_[3]->setText(loc("Material-Profil:"));
    captions_[4]->setText(loc("Schnittweg gesamt:"));
    captions_[5]->setText(loc("Geschätzte Schneidezeit:"));

    // Split mode alone does not earn the A/B wording below; at least one layer must really have a
    // part B.
    const bool anyPartB = std::any_of(projectVM_.layers().begin(), projectVM_.layers().end(),
                                      [](const stencil::StencilLayer& layer) { return layer.hasPartB(); });
    const qint64 films = projectVM_.foilCount();
    // The order matters: an adhesive project reads as one film whatever the count says, and a
    // single film never gets the plural or the A/B suffix.
    if (projectVM_.isAdhesive() || films == 1) values_[0]->setText(loc("1 Folie"));
    else if (projectVM_.splitMode() && anyPartB) values_[0]->setText(locf("%@ Folien (A/B)", {films}));
    else values_[0]->setText(locf("%@ Folien", {films}));

    const double width = bound_.motifWidthMM();
    const double margin = bound_.frameMarginMM();
    const stencil::Size picture = projectVM_.imageSize();
    // The height follows from the picture's proportions: 800 × 600 pixels at a motif width of 200
    // mm give 600 / 800 * 200 = 150 mm. The lower limit of 1 avoids a division by zero when there
    // is no picture; the result is not shown then.
    const double height = picture.height / std::max(picture.width, 1.0) * width;
    const QString times = QStringLiteral(" × ");
    if (picture.width > 0 && picture.height > 0) {
        values_[1]->setText(formatLength(1, width) + times + formatLength(1, height));
        // The frame lies on both sides, so the margin counts twice in each direction: 200 × 150 mm
        // with a 10 mm margin becomes 220 × 170 mm.
        values_[2]->setText(formatLength(1, width + 2 * margin) + times + formatLength(1, height + 2 * margin));
    } else {
        // Without a picture there is no motif to measure ("200.0 mm × 0.0 mm" would read as a flat one).
        values_[1]->setText(QStringLiteral("–"));
        values_[2]->setText(QStringLiteral("–"));
    }

    const stencil::MaterialPreset& preset = bound_.selectedPreset();
    // A long profile name may break onto a second line, the parenthesised speed never: its blank is a
    // non-breaking one and a word joiner follows its slash.
    QString speed = formatSpeed(preset.speedMMPerSec);
    speed.replace(QLatin1Char(' '), QChar(0x00A0)).replace(QStringLiteral("/"), QStringLiteral("/") + QChar(0x2060));
    values_[3]->setText(materialProfileDisplayName(preset.name) + QStringLiteral(" (") + speed +
                        QStringLiteral(")"));

    // Cut length and time come from one call with the same width and speed as shown above, so the
    // rows cannot contradict each other.
    const StencilProjectViewModel::CuttingStats stats = projectVM_.totalCuttingStats(width, preset.speedMMPerSec);
    values_[4]->setText(formatMetres(stats.meters));
    values_[5]->setText(timeText(stats.estimatedTimeSec));
}

// The program's look on its dark window: controls a user must find are seen against it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <cmath>
#include <memory>

#include "kit/ProgramLook.h"

namespace {

// Relative luminance and contrast ratio as the web's accessibility rules define them.
double luminance(const QColor& c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// A check box, ticked or not, stands out from the window at least 3 : 1 (the rule for controls), enabled.
TEST(ProgramLook, CheckBoxesStandOutFromTheDarkWindow)
{
    const std::unique_ptr<QStyle> style(newProgramStyle());
    const QPalette palette = programPalette();
    const QColor window = palette.color(QPalette::Window);
    QCheckBox box(QStringLiteral("Hintergrund entfernen"));
    box.setStyle(style.get());
    box.setPalette(palette);
    box.setAutoFillBackground(true);
    box.resize(box.sizeHint());
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "not ticked");
        box.setChecked(ticked);
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        ASSERT_FALSE(indicator.isEmpty());
        const QImage picture = box.grab().toImage();
        double strongest = 1;
        for (int y = indicator.top(); y <= indicator.bottom(); ++y)
            for (int x = indicator.left(); x <= indicator.right(); ++x)
                strongest = std::max(strongest, contrast(picture.pixelColor(x, y), window));
        EXPECT_GE(strongest, 3.0);
    }
}

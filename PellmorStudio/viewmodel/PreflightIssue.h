#pragma once
// One finding of the pre-export check: its severity and its finished, translated message.

#include <QString>

#include "StencilCore/graphics/Uuid.h"

struct PreflightIssue {
    enum class Level { error, warning, info };
    // What a finding is about, where an export has to tell findings apart: the tile export exists for
    // films larger than the plotter bed, so that finding does not concern it.
    enum class Topic { general, plotterBed };

    stencil::Uuid id = stencil::Uuid::random();  // fresh for every finding (identity in lists)
    Level level = Level::info;
    Topic topic = Topic::general;
    QString text;

    // The emoji shown before the text.
    QString symbol() const
    {
        switch (level) {
        case Level::error: return QStringLiteral(u"\u26D4\uFE0F");
        case Level::warning: return QStringLiteral(u"\u26A0\uFE0F");
        case Level::info: break;
        }
        return QStringLiteral(u"\u2139\uFE0F");
    }
};

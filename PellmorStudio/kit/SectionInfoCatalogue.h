#pragma once
// The help texts of the sidebar sections, keyed by section id, and the switch that shows or hides them all.
// Titles and bodies are German keys; look them up with `appLanguageLocalizer` when shown.

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

struct SectionInfoEntry {
    QString title;
    QString body;
};

// Eight section ids with 39 entries in all; "ÜBERGABE & EXPORT" has none.
const QHash<QString, QVector<SectionInfoEntry>>& sectionInfoCatalogue();

// The preference key of a section's help flag: "sectionInfo_" + id.
QString sectionInfoKey(const QString& sectionId);

// Tells every section box that the stored help flags were rewritten.
class SectionInfoNotifier final : public QObject {
    Q_OBJECT
public:
    static SectionInfoNotifier& shared();

signals:
    void sectionInfoChanged();
};

// Stores `shown` as the help flag of every catalogued section, then notifies every box.
void setAllSectionInfos(bool shown);

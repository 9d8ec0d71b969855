#pragma once
// A sidebar section: a rounded card whose header (chevron, tinted title, info button) opens and closes it
// on a click, with an optional help panel above its content. Which sections are open lives in the sidebar's
// set of ids; whether a section's help is shown is the preference "sectionInfo_" + id, read when the box is
// made and again whenever all help flags are rewritten (`setAllSectionInfos`).

#include <QSet>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include "kit/Binding.h"

class QLabel;
class QVBoxLayout;
class SectionIconLabel;

// The round "i" of a section: flips the help flag and stores it.
class SectionInfoButton final : public QToolButton {
    Q_OBJECT
public:
    SectionInfoButton(const QString& sectionId, Binding<bool> shown, QWidget* parent = nullptr);
    // Re-reads the binding and the language.
    void refresh();

signals:
    void flipped(bool shown);

private:
    QString id_;
    Binding<bool> shown_;
};

// The help texts of a section; draws nothing for a section without entries.
class SectionInfoPanel final : public QWidget {
    Q_OBJECT
public:
    explicit SectionInfoPanel(const QString& sectionId, QWidget* parent = nullptr);
    bool hasEntries() const { return !titles_.isEmpty(); }
    // Looks the texts up again in the chosen language.
    void retranslate();
    QStringList shownTitles() const;
    QStringList shownBodies() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    QList<QLabel*> titles_;
    QList<QLabel*> bodies_;
};

class CollapsibleBox final : public QWidget {
    Q_OBJECT
public:
    // `titleKey` is the German title (a LOC_NOOP literal), looked up now and whenever the language changes.
    CollapsibleBox(const QString& sectionId, Binding<QSet<QString>> openSections, const char* titleKey,
                   const QString& iconName, QWidget* content, QWidget* parent = nullptr);

    QString sectionId() const { return id_; }
    bool isOpen() const;
    bool infoShown() const { return infoShown_; }
    QWidget* content() const { return content_; }
    QWidget* header() const { return header_; }
    SectionInfoButton* infoButton() const { return infoButton_; }
    SectionInfoPanel* infoPanel() const { return panel_; }

    // Follows a change of the open set made elsewhere.
    void refresh();
    // Looks every text up again.
    void retranslate();

signals:
    // The open set was written by a click on the header.
    void openToggled(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleOpen();
    void rereadInfoFlag();
    void applyState();

    QString id_;
    Binding<QSet<QString>> open_;
    const char* titleKey_;
    bool infoShown_ = false;
    QWidget* header_ = nullptr;
    QLabel* chevron_ = nullptr;
    SectionIconLabel* label_ = nullptr;
    SectionInfoButton* infoButton_ = nullptr;
    QWidget* panelHolder_ = nullptr;
    SectionInfoPanel* panel_ = nullptr;
    QWidget* contentHolder_ = nullptr;
    QWidget* content_ = nullptr;
};

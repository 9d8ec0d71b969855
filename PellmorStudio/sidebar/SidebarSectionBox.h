#pragma once
// One entry of the sidebar's section list: a collapsible box with the section's id, its translated title and
// symbol, and the section's content with 4 points of padding.

#include <QString>
#include <QWidget>

class QAbstractButton;

class SidebarSectionBox : public QWidget {
    Q_OBJECT
public:
    SidebarSectionBox(const QString& id, const char* germanTitle, const QString& symbol, QWidget* content,
                      bool open, QWidget* parent = nullptr);

    QString id() const { return id_; }
    QWidget* content() const { return content_; }
    bool isOpen() const;
    // Opens or closes the box without telling the panel (the panel calls it when its open set changes).
    void setOpen(bool open);
    // The header that opens and closes the box on a click.
    QAbstractButton* header() const;
    QString titleText() const;
    // Re-reads the title in the current language.
    void retranslate();

signals:
    // The user clicked the header; `open` is the state the box asks for.
    void openRequested(bool open);

private:
    QString id_;
    const char* germanTitle_;
    QWidget* content_;
    QWidget* box_ = nullptr;
};

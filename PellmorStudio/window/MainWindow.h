#pragma once
#include <QMainWindow>
#include <QSet>
#include <QString>

class CollapsibleBox;
class SubstrateBackdrop;

// For now the window shows the shared controls of the panels; the real sidebar and preview replace them.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    // Puts the window into a named state for a screenshot; false for an unknown name.
    bool showScreenshotState(const QString& state);

private:
    void buildPlaceholder();

    QSet<QString> openSections_;
    double motifWidthMM_ = 300;
    double bridgeWidthPx_ = 6;
    double tileWidthMM_ = 600;
    bool widen_ = false;
    int substrateIndex_ = 0;
    QList<CollapsibleBox*> boxes_;
    SubstrateBackdrop* backdrop_ = nullptr;
};

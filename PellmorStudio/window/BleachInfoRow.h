#pragma once
// The single row of the layer list in bleach mode: a note that the one bleach stencil has no colours.

#include <QWidget>

class QLabel;

class BleachInfoRow final : public QWidget {
    Q_OBJECT
public:
    explicit BleachInfoRow(QWidget* parent = nullptr);
    void retranslate();

private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* note_;
};

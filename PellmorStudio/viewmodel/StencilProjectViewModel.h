#pragma once
// The one controller of the open project. Lives on the GUI thread.

#include <QObject>

class StencilProjectViewModel : public QObject {
    Q_OBJECT
public:
    explicit StencilProjectViewModel(QObject* parent = nullptr);

signals:
    // Emitted on every write of a published property, even of an equal value.
    void objectWillChange();
};

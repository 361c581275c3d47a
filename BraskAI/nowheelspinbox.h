#pragma once
// A byte spin box that leaves the mouse wheel to the scroll area around it and only takes its value
// when editing ends.
#include <QSpinBox>

class NoWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit NoWheelSpinBox(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

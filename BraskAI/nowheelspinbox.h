#pragma once
// A byte spin box that leaves the mouse wheel to the scroll area around it and only takes its value
// when editing ends; what the user types before that is announced by `text_typed`.
#include <QSpinBox>

class NoWheelSpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit NoWheelSpinBox(QWidget* parent = nullptr);

signals:
    // The user typed into the box (the value is taken later, when editing ends).
    void text_typed();

protected:
    void wheelEvent(QWheelEvent* event) override;
};

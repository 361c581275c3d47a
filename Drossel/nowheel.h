#pragma once
// Spin and combo boxes that leave the mouse wheel to the scroll area around them, so scrolling
// through the rows never changes a value.
#include <QComboBox>
#include <QSpinBox>
#include <QWheelEvent>

template <typename Box>
class NoWheel : public Box {
public:
    using Box::Box;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

using NoWheelSpinBox = NoWheel<QSpinBox>;
using NoWheelComboBox = NoWheel<QComboBox>;

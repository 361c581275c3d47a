#include "nowheelspinbox.h"

#include <QWheelEvent>

NoWheelSpinBox::NoWheelSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setKeyboardTracking(false);
}

void NoWheelSpinBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

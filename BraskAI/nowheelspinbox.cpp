/*
 * Ignores wheel events, and with keyboard tracking off it announces typing through text_typed
 * while the value waits until editing ends.
 */
#include "nowheelspinbox.h"

#include <QLineEdit>
#include <QWheelEvent>

NoWheelSpinBox::NoWheelSpinBox(QWidget* parent) : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setKeyboardTracking(false);
    connect(lineEdit(), &QLineEdit::textEdited, this, &NoWheelSpinBox::text_typed);
}

void NoWheelSpinBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

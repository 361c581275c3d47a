#include "nowheelcombobox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QWheelEvent>

NoWheelComboBox::NoWheelComboBox(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void NoWheelComboBox::fit_popup_to_items(int margin)
{
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(i)));
    view()->setMinimumWidth(widest + margin);
}

void NoWheelComboBox::wheelEvent(QWheelEvent* event)
{
    // Not accepted: the event goes on to the parent, which scrolls.
    event->ignore();
}

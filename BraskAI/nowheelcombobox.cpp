/*
 * Leaves wheel events to the parent and, once fit_popup_to_items has set a margin, widens the
 * drop-down list each time it opens so that every item's text fits.
 */
#include "nowheelcombobox.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QWheelEvent>

NoWheelComboBox::NoWheelComboBox(QWidget* parent) : QComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

int NoWheelComboBox::popup_minimum_width() const
{
    // A negative margin means fit_popup_to_items was never called, and a minimum of 0 puts no
    // lower bound on the list's width.
    if (m_popup_margin < 0)
        return 0;
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(itemText(i)));
    return widest + m_popup_margin;
}

void NoWheelComboBox::showPopup()
{
    view()->setMinimumWidth(popup_minimum_width());
    QComboBox::showPopup();
}

void NoWheelComboBox::wheelEvent(QWheelEvent* event)
{
    // Not accepted: the event goes on to the parent, which scrolls.
    event->ignore();
}

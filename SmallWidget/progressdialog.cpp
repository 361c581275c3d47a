/*
 * Wraps a QProgressDialog as a ProgressObserver that runs on the GUI thread. Each report updates
 * the dialog and then calls processEvents. This lets the window repaint and lets Cancel clicks
 * register between the steps of a run that blocks the event loop.
 */
#include "progressdialog.h"

#include <QApplication>
#include <algorithm>

ProgressDialog::ProgressDialog(QWidget* parent, const QString& window_title, const QString& title, const Style& style)
    : m_dialog(title, style.cancel_text, 0, style.busy ? 0 : 1, parent), m_title(title), m_busy(style.busy)
{
    m_dialog.setWindowTitle(window_title);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(0);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    if (style.minimum_width > 0)
        m_dialog.setMinimumWidth(style.minimum_width);
    if (m_busy) {
        m_dialog.show();
        QApplication::processEvents();
    }
}

void ProgressDialog::set_maximum(int maximum)
{
    if (m_busy) {
        m_dialog.setMaximum(std::max(maximum, 0));
    } else {
        // A counting style keeps the maximum at least 1, so a run of zero steps still shows a
        // counting bar and not the busy one.
        m_dialog.setMaximum(std::max(maximum, 1));
        m_dialog.setValue(0);
    }
    QApplication::processEvents();
}

void ProgressDialog::set_value(int value, const QString& label)
{
    m_dialog.setLabelText(label.isEmpty() ? m_title : m_title + QStringLiteral("\n") + label);
    if (m_dialog.maximum() > 0)
        m_dialog.setValue(std::clamp(value, 0, m_dialog.maximum()));
    QApplication::processEvents();
}

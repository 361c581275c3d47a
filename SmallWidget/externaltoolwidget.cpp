/*
 * Builds one entry of the tool row: a check box stacked above a 40 x 40 launch button, both
 * centred in a vertical layout. A click on the button runs the stored callback. The check box's
 * state is copied into m_update_selected, which the hub reads through update_selected() when it
 * gathers the tools for an update run.
 */
#include "externaltoolwidget.h"

#include <QCheckBox>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

ExternalToolWidget::ExternalToolWidget(const QString& icon_path, std::function<void()> func_callback,
                                       const QString& tooltip_text, QWidget* parent)
    : QWidget(parent), m_func_callback(std::move(func_callback))
{
    auto* layout = new QVBoxLayout(this);

    m_check_box = new QCheckBox(this);
    m_check_box->setToolTip(QStringLiteral("Select if you want to update this program when updating all tools"));
    connect(m_check_box, &QCheckBox::stateChanged, this, &ExternalToolWidget::on_check_state_changed);

    m_button = new QPushButton(this);
    m_button->setIcon(QIcon(icon_path));
    m_button->setIconSize(QSize(30, 30));
    m_button->setFixedSize(40, 40);
    // The callback is tested before each call, so an empty std::function leaves the button doing
    // nothing instead of throwing bad_function_call.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_func_callback)
            m_func_callback();
    });
    if (!tooltip_text.isEmpty())
        m_button->setToolTip(tooltip_text);

    layout->addWidget(m_check_box, 0, Qt::AlignCenter);
    layout->addWidget(m_button, 0, Qt::AlignCenter);
}

void ExternalToolWidget::on_check_state_changed(int state)
{
    // A partially checked state (never set by the user here) leaves the choice as it was.
    if (state == Qt::Checked)
        m_update_selected = true;
    else if (state == Qt::Unchecked)
        m_update_selected = false;
}

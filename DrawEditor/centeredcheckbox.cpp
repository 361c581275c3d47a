/*
 * Wraps one QCheckBox in a margin-free horizontal layout that centres it, and passes the checked
 * state to and from that inner box.
 */
#include "centeredcheckbox.h"

#include <QCheckBox>
#include <QHBoxLayout>

CenteredCheckBox::CenteredCheckBox(QWidget* parent) : QWidget(parent), m_check_box(new QCheckBox(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_check_box, 0, Qt::AlignCenter);
}

bool CenteredCheckBox::isChecked() const
{
    return m_check_box->isChecked();
}

void CenteredCheckBox::setChecked(bool state)
{
    m_check_box->setChecked(state);
}

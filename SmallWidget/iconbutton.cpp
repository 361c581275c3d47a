#include "iconbutton.h"

#include <QIcon>
#include <QPushButton>

QPushButton* make_icon_button(const QString& icon_file, const QString& tooltip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(icon_file));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    return button;
}

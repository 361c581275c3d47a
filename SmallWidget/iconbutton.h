#pragma once
// The editors' square top-row buttons: 40 x 40 pixels with a 30 x 30 icon.
#include <QString>

class QPushButton;
class QWidget;

QPushButton* make_icon_button(const QString& icon_file, const QString& tooltip, QWidget* parent);

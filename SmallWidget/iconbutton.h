#pragma once
// The editors' square top-row buttons: 40 x 40 pixels with a 30 x 30 icon.
#include <QString>

class QPushButton;
class QWidget;

QPushButton* make_icon_button(const QString& icon_file, const QString& tooltip, QWidget* parent);

// The file to draw for an icon: an SVG icon where Qt cannot read SVG (the Windows package ships
// no SVG support) is drawn from the PNG of the same name beside it, when there is one.
QString drawable_icon_file(const QString& icon_file, bool svg_readable);

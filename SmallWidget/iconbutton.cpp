#include "iconbutton.h"

#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPushButton>

// When SVG is unreadable, "a/b.svg" becomes "a/b.png" if that file exists; otherwise the SVG path
// is returned unchanged. The extension test ignores case, so ".SVG" is swapped too.
QString drawable_icon_file(const QString& icon_file, bool svg_readable)
{
    if (svg_readable || !icon_file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive))
        return icon_file;
    QString png = icon_file;
    png.replace(png.size() - 3, 3, QStringLiteral("png"));
    return QFileInfo::exists(png) ? png : icon_file;
}

QPushButton* make_icon_button(const QString& icon_file, const QString& tooltip, QWidget* parent)
{
    // Qt's SVG support is queried once per process, when the first button is made.
    static const bool svg_readable = QImageReader::supportedImageFormats().contains("svg");
    auto* button = new QPushButton(parent);
    button->setIcon(QIcon(drawable_icon_file(icon_file, svg_readable)));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(40, 40);
    button->setToolTip(tooltip);
    return button;
}

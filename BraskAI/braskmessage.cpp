#include "braskmessage.h"

void BraskMessage::show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QIcon& window_icon)
{
    if (handler()) {
        handler()(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::RichText);
    if (!window_icon.isNull())
        box.setWindowIcon(window_icon);
    box.exec();
}

void BraskMessage::set_handler(Handler new_handler)
{
    handler() = std::move(new_handler);
}

BraskMessage::Handler& BraskMessage::handler()
{
    static Handler instance;
    return instance;
}

#pragma once
// Message boxes of the AI editor go through one place, so tests (and a future batch mode) can take
// them without a modal loop.
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

class BraskMessage {
public:
    using Handler = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;

    // Shows a modal rich-text box (or hands it to the installed handler) and returns once it closed.
    static void show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                     const QIcon& window_icon = QIcon());
    // An empty handler restores the real message boxes.
    static void set_handler(Handler handler);

private:
    static Handler& handler();
};

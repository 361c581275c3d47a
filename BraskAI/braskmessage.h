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

    // A failed user action: logs "<action>: <message>" and shows the same in a critical box titled
    // `title`, the message escaped so that it reads as written.
    static void show_failure(QWidget* parent, const QString& title, const QString& action, const QString& message,
                             const QIcon& window_icon = QIcon());
    // The same box without the log line (for a caller that has logged it).
    static void show_failure_box(QWidget* parent, const QString& title, const QString& action, const QString& message,
                                 const QIcon& window_icon = QIcon());
    // A file that opened but will be saved in a repaired form: logs "<file name>: <message>" and
    // shows the same in a warning box titled `title`.
    static void show_repaired_form(QWidget* parent, const QString& title, const QString& file_name,
                                   const QString& message, const QIcon& window_icon = QIcon());
    // Runs one user action at the slot that received it: no exception leaves it (Qt is not
    // exception-safe); a failure is shown as above and false is returned.
    static bool run(QWidget* parent, const QString& title, const QString& action, const std::function<void()>& body,
                    const QIcon& window_icon = QIcon());

private:
    static Handler& handler();
};

/*
 * Routes every message box of the editor through show. show either passes icon, title and text to
 * a handler kept in a function-local static, or runs a modal rich-text QMessageBox. The failure
 * and repaired-form helpers log first, then build HTML from escaped parts joined by a line break.
 * run wraps a user action so that any exception becomes such a failure box and a false return.
 */
#include "braskmessage.h"

#include "quillaneerrors.h"
#include "quillanelog.h"

void BraskMessage::show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                        const QIcon& window_icon)
{
    // A non-empty handler takes the box instead; parent and window_icon are not passed to it.
    if (handler()) {
        handler()(icon, title, text);
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    // Rich text makes the "<br/>" joins built below render as breaks, so callers must escape any
    // plain parts.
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
    // A function-local static is built on first use, so set_handler can run before any box has
    // been shown.
    static Handler instance;
    return instance;
}

void BraskMessage::show_failure(QWidget* parent, const QString& title, const QString& action, const QString& message,
                                const QIcon& window_icon)
{
    quillane_log(action + QStringLiteral(": ") + message);
    show_failure_box(parent, title, action, message, window_icon);
}

void BraskMessage::show_failure_box(QWidget* parent, const QString& title, const QString& action,
                                    const QString& message, const QIcon& window_icon)
{
    show(parent, QMessageBox::Critical, title, action.toHtmlEscaped() + QStringLiteral(":<br/>") + message.toHtmlEscaped(),
         window_icon);
}

void BraskMessage::show_repaired_form(QWidget* parent, const QString& title, const QString& file_name,
                                      const QString& message, const QIcon& window_icon)
{
    // An empty message means nothing was repaired, so there is no log line and no box.
    if (message.isEmpty())
        return;
    quillane_log(file_name + QStringLiteral(": ") + message);
    show(parent, QMessageBox::Warning, title, file_name.toHtmlEscaped() + QStringLiteral(":<br/>") + message.toHtmlEscaped(),
         window_icon);
}

bool BraskMessage::run(QWidget* parent, const QString& title, const QString& action, const std::function<void()>& body,
                       const QIcon& window_icon)
{
    QString failure;
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        failure = failure_text(error);
    } catch (...) {
        failure = QStringLiteral("an unexpected failure");
    }
    // show_failure can itself throw; catching here keeps every exception inside run.
    try {
        show_failure(parent, title, action, failure, window_icon);
    } catch (...) {
        // Nothing more can be done from here; the failure is in the log if logging worked.
    }
    return false;
}

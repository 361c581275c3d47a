/*
 * Provides the shared parts of an editor page. An unsaved-changes check asks before the open file
 * is replaced. A row of top buttons is kept in the order added, with icons taken from the page's
 * icon folder. Error and information dialogs are titled with the tool name. The report_ methods
 * write the text to the diagnostic log and then show it, while the show_ methods only show it.
 */
#include "editorpage.h"

#include "iconbutton.h"
#include "quillanelog.h"
#include "saveasker.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

EditorPage::EditorPage(const QString& tool, const QString& icon_folder, QWidget* parent)
    : QWidget(parent), m_tool(tool), m_icon_folder(icon_folder)
{
}

// Same flow as DocumentEditor::may_drop_edits, applied to the page's own document and with the
// page as the dialog's parent.
bool EditorPage::may_drop_edits()
{
    if (!m_document.is_modified())
        return true;
    const SaveQuestion question{m_tool + QStringLiteral(" - Unsaved changes"),
                                QStringLiteral("Save changes to %1?").arg(m_document.display_name()), QString(), false};
    switch (ask_to_save(this, question)) {
    case SaveChoice::Save:
        return save_document();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

QPushButton* EditorPage::button(const QString& name) const
{
    // The first button added with this object name wins; nullptr when none has it.
    for (QPushButton* button : m_top_buttons)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

QString EditorPage::icon_file(const QString& name) const
{
    return QDir(m_icon_folder).filePath(name);
}

QPushButton* EditorPage::add_icon_button(const QString& icon, const QString& tooltip, const QString& name)
{
    QPushButton* button = make_icon_button(icon_file(icon), tooltip, this);
    add_top_button(button, name);
    return button;
}

void EditorPage::add_top_button(QPushButton* button, const QString& name)
{
    // An empty name leaves the object name unset, so button() cannot find this button by name.
    if (!name.isEmpty())
        button->setObjectName(name);
    m_top_buttons.append(button);
}

void EditorPage::show_error(const QString& text)
{
    QMessageBox box(QMessageBox::Critical, m_tool + QStringLiteral(" - Error"), text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText); // file names and messages show as written
    box.setWindowIcon(windowIcon());
    box.exec();
}

void EditorPage::report_information(const QString& what, const QString& text)
{
    quillane_log(text);
    QMessageBox box(QMessageBox::Information, m_tool + QStringLiteral(" - ") + what, text, QMessageBox::Ok, this);
    // Plain text, as in show_error, so names with "<" or "&" show as written.
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(windowIcon());
    box.exec();
}

void EditorPage::report_error(const QString& text)
{
    quillane_log(text);
    show_error(text);
}

void EditorPage::report_failure(const QString& action, const QString& message)
{
    // The log gets the same "<action>: <message>" text the dialog shows.
    quillane_log(action + QStringLiteral(": ") + message);
    show_failure(action, message);
}

void EditorPage::show_failure(const QString& action, const QString& message)
{
    show_error(action + QStringLiteral(": ") + message);
}

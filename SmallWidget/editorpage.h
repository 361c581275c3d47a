#pragma once
// The skeleton every editor page of the hub is built on: its square icon buttons, the error box its
// slots answer with, the unsaved-edit question, and the actions the hub calls (open, save, unsaved
// edits, the open file), so that the menus, the shortcuts, dropped files and the close question reach
// every editor the same way.
#include "document.h"

#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

class EditorPage : public QWidget {
    Q_OBJECT
public:
    // `tool` names the editor in its boxes ("<tool> - Error", "<tool> - Unsaved changes"); the icon
    // buttons read their pictures from `icon_folder`.
    EditorPage(const QString& tool, const QString& icon_folder, QWidget* parent = nullptr);

    const QString& tool() const { return m_tool; }

    // ---- What the hub calls.
    // False for an editor that runs one-shot jobs and holds no document (the spreadsheet tool):
    // nothing to save, nothing to ask before closing.
    virtual bool holds_document() const { return true; }
    // The open file and its unsaved edits.
    Document& document() { return m_document; }
    const Document& document() const { return m_document; }
    bool has_unsaved_edits() const { return m_document.is_modified(); }
    // The open file's path; empty while none is open.
    QString current_file_name() const { return m_document.file_path(); }
    // The editor's own open action, as its open button does it (the file is asked for).
    virtual void open_action() = 0;
    // Opens `path` without asking for it (a dropped or a recent file). Failures are answered in the
    // editor's own boxes, as for its open button.
    virtual void open_path(const QString& path) = 0;
    // Writes the edits the way the editor's save button does. False when nothing was written: the
    // editor has shown why, or the user cancelled its dialog.
    virtual bool save_document() { return false; }

    // Before the open file is replaced or reloaded: with unsaved edits, asks "Save changes to <file>?"
    // titled "<tool> - Unsaved changes". False when the user cancelled or the save failed; the
    // caller then keeps everything as it is.
    bool may_drop_edits();

    // The top-row button named `name` (its object name), or null.
    QPushButton* button(const QString& name) const;

signals:
    // A file was opened whole (for the recent files); never sent for an opening that failed.
    void file_opened(const QString& path);

protected:
    // A square top-row button (40 x 40, 30 x 30 icon from the icon folder), named `name` and kept in
    // top_buttons(), in the order made.
    QPushButton* add_icon_button(const QString& icon_file, const QString& tooltip, const QString& name = QString());
    // Keeps a button made otherwise among the top buttons.
    void add_top_button(QPushButton* button, const QString& name);
    const QList<QPushButton*>& top_buttons() const { return m_top_buttons; }
    QString icon_file(const QString& name) const;

    // The error box of the editor's slots: "<tool> - Error", plain text, the editor's icon.
    // Overridable so the editor can be driven without modal boxes.
    virtual void show_error(const QString& text);
    // Logs `text` and shows it in a plain-text information box titled "<tool> - <what>".
    void report_information(const QString& what, const QString& text);
    // Logs `text`, then shows it in the error box.
    void report_error(const QString& text);
    // A failed action: logs "<action>: <message>" and shows it through show_failure.
    void report_failure(const QString& action, const QString& message);
    // How a failed action is shown; by default the error box with "<action>: <message>".
    virtual void show_failure(const QString& action, const QString& message);

    Document m_document;

private:
    QString m_tool;
    QString m_icon_folder;
    QList<QPushButton*> m_top_buttons;
};

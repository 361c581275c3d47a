#pragma once
// One editor's open file and whether it holds edits that are not written yet. Each editor keeps one
// beside its model: edits, computes and imports mark it modified; a fresh open or a successful save
// makes it clean again. The hub reads it to mark the editor and to ask before edits are dropped.
#include <QObject>
#include <QString>
#include <memory>

// Where an editor's open file stands in for another place: a file of the game install opened from a
// staged copy, whose save has to go on to the mod folder. The hub sets it right after the editor
// opened the file; opening another file drops it.
class DocumentOrigin {
public:
    virtual ~DocumentOrigin() = default;
    // What the title shows after the file name: " (from the game)".
    virtual QString note() const = 0;
    // For editors that save into a folder chosen when saving: this folder, without asking; empty: ask.
    virtual QString save_folder() const { return QString(); }
    // Runs right after the editor wrote its file(s) and before it reports the save. Throws a
    // QuillaneError when the written files could not be carried to their place: the save failed.
    virtual void after_write() {}
};

class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(QObject* parent = nullptr) : QObject(parent) {}

    const QString& file_path() const { return m_file_path; }
    bool is_modified() const { return m_modified; }
    // The file's name for questions and titles ("untitled" while no file is open).
    QString display_name() const;

    // `path` was opened, or the edits were written (to it or to the files derived from it).
    void set_clean(const QString& path);
    void set_modified(bool modified = true);

    // Null for a file that is only itself (every file opened through an editor's own dialog).
    DocumentOrigin* origin() const { return m_origin.get(); }
    const std::shared_ptr<DocumentOrigin>& shared_origin() const { return m_origin; }
    void set_origin(std::shared_ptr<DocumentOrigin> origin);
    // The origin's note, or empty.
    QString origin_note() const;
    // Called by an editor's save once it has written: the origin's after_write (nothing without one).
    void finish_write();

signals:
    void modified_changed(bool modified);
    void file_path_changed(const QString& path);
    void origin_changed();

private:
    QString m_file_path;
    bool m_modified = false;
    std::shared_ptr<DocumentOrigin> m_origin;
};

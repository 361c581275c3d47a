#pragma once
// One editor's open file and whether it holds edits that are not written yet. Each editor keeps one
// beside its model: edits, computes and imports mark it modified; a fresh open or a successful save
// makes it clean again. The hub reads it to mark the editor and to ask before edits are dropped.
#include <QObject>
#include <QString>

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

signals:
    void modified_changed(bool modified);
    void file_path_changed(const QString& path);

private:
    QString m_file_path;
    bool m_modified = false;
};

#pragma once
// A private copy of the staged Quillane resource folder, whose JSON tables a test can replace
// (small synthetic executables need their own positions in exe.json).
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <utility>

namespace testsupport {

class QuillaneFolder {
public:
    // Copies "Quillane/Resources" of the working folder (the staged one in tests).
    QuillaneFolder();
    bool isValid() const { return m_valid; }
    // The folder to hand to GameData and to kelvorn-cli's --quillane_path.
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    QJsonObject read_json(const QString& name) const;
    void write_json(const QString& name, const QJsonObject& object);
    // Replaces the members of exe.json's group `group` with hexadecimal texts of `values`.
    void set_exe_values(const QString& group, const QList<std::pair<QString, qint64>>& values);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// `size` zero bytes with each block copied in at its offset.
QByteArray bytes_with(qsizetype size, const QList<std::pair<qint64, QByteArray>>& blocks);

} // namespace testsupport

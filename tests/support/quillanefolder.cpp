/*
 * Copies Quillane/Resources from the working folder into a temporary folder at construction.
 * read_json, write_json and set_exe_values then edit the copied JSON tables. Any failed copy or
 * write clears m_valid for good. bytes_with builds zero-filled buffers with blocks placed in them.
 */
#include "quillanefolder.h"

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace testsupport {

QuillaneFolder::QuillaneFolder()
{
    const QDir source(QDir::current().absoluteFilePath(QStringLiteral("Quillane")));
    // With no temporary folder or no Resources folder, nothing is copied and the object stays
    // invalid.
    if (!m_dir.isValid() || !source.exists(QStringLiteral("Resources")))
        return;
    m_valid = true;
    QDirIterator it(source.filePath(QStringLiteral("Resources")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        // The relative path keeps the "Resources/" prefix, which file() lookups rely on.
        const QString to = m_dir.filePath(source.relativeFilePath(from));
        // After the first failure, && skips the remaining copies.
        m_valid = m_valid && QDir().mkpath(QFileInfo(to).path()) && QFile::copy(from, to);
    }
}

QJsonObject QuillaneFolder::read_json(const QString& name) const
{
    return QJsonDocument::fromJson(read_file(file(QStringLiteral("Resources/json/") + name))).object();
}

void QuillaneFolder::write_json(const QString& name, const QJsonObject& object)
{
    m_valid = m_valid && write_file(file(QStringLiteral("Resources/json/") + name), QJsonDocument(object).toJson());
}

void QuillaneFolder::set_exe_values(const QString& group, const QList<std::pair<QString, qint64>>& values)
{
    QJsonObject exe = read_json(QStringLiteral("exe.json"));
    QJsonObject members = exe.value(group).toObject();
    for (const auto& [key, value] : values)
        members[key] = QStringLiteral("0x") + QString::number(value, 16);
    exe[group] = members;
    write_json(QStringLiteral("exe.json"), exe);
}

QByteArray bytes_with(qsizetype size, const QList<std::pair<qint64, QByteArray>>& blocks)
{
    QByteArray out(size, '\0');
    for (const auto& [offset, bytes] : blocks)
        out.replace(offset, bytes.size(), bytes);
    return out;
}

} // namespace testsupport

#include "atomicfile.h"

#include "quillaneerrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

QByteArray read_whole_file(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw FileNotFoundError(QStringLiteral("No such file: '%1'").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    return file.readAll();
}

void write_file_atomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    if (file.write(data) != data.size() || !file.commit())
        throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

void write_files_atomically(const QList<QPair<QString, QByteArray>>& files)
{
    std::vector<std::unique_ptr<QSaveFile>> pending;
    for (const auto& [path, data] : files) {
        auto file = std::make_unique<QSaveFile>(path);
        if (!file->open(QIODevice::WriteOnly) || file->write(data) != data.size())
            throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(path, file->errorString()));
        pending.push_back(std::move(file));
    }
    // Unfinished files are discarded when the guards go out of scope.
    for (const auto& file : pending)
        if (!file->commit())
            throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(file->fileName(), file->errorString()));
}

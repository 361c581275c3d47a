#include "fsarchivefile.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <array>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace {

QString companion(const QString& fs_path, QChar last_lower)
{
    const QFileInfo info(fs_path);
    const QString suffix = info.suffix();
    QString wanted_suffix = suffix.left(1) + (suffix.size() > 1 && suffix[1].isUpper() ? last_lower.toUpper() : last_lower);
    const QString base = info.completeBaseName();
    const QString wanted = info.dir().filePath(base + QLatin1Char('.') + wanted_suffix);
    if (QFileInfo::exists(wanted) || suffix.size() != 2)
        return wanted;
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(base + QLatin1Char('.') + wanted_suffix, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return wanted;
}

std::filesystem::path native(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

FsTriplePaths fs_triple_paths(const QString& fs_path)
{
    return {fs_path, companion(fs_path, QLatin1Char('i')), companion(fs_path, QLatin1Char('l'))};
}

FsTriple read_fs_triple(const QString& fs_path)
{
    const FsTriplePaths paths = fs_triple_paths(fs_path);
    for (const QString& path : {paths.fs, paths.fi, paths.fl})
        if (!QFileInfo::exists(path))
            throw FileNotFoundError(QStringLiteral("No such file: '%1' (an archive needs its .fs, .fi and .fl side by side)")
                                        .arg(path));
    return {read_whole_file(paths.fs), read_whole_file(paths.fi), read_whole_file(paths.fl)};
}

void write_fs_triple(const QString& fs_path, const FsTriple& triple, bool backup)
{
    const FsTriplePaths paths = fs_triple_paths(fs_path);
    const std::array<QString, 3> targets{paths.fi, paths.fl, paths.fs};
    const std::array<const QByteArray*, 3> contents{&triple.fi, &triple.fl, &triple.fs};

    std::array<std::unique_ptr<QTemporaryFile>, 3> temporaries;
    for (size_t i = 0; i < 3; ++i) {
        auto file = std::make_unique<QTemporaryFile>(targets[i] + QStringLiteral(".XXXXXX.tmp"));
        if (!file->open())
            throw FileAccessError(QStringLiteral("Cannot write beside '%1': %2").arg(targets[i], file->errorString()));
        if (file->write(*contents[i]) != contents[i]->size() || !file->flush() || ::fsync(file->handle()) != 0)
            throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(file->fileName(), file->errorString()));
        file->close();
        temporaries[i] = std::move(file);
    }

    std::error_code error;
    if (backup) {
        for (const QString& target : targets) {
            if (!QFileInfo::exists(target))
                continue;
            const QString bak = target + QStringLiteral(".bak");
            std::filesystem::remove(native(bak), error);
            // A second name for the old file costs nothing; copy where links are not possible.
            std::filesystem::create_hard_link(native(target), native(bak), error);
            if (error && !std::filesystem::copy_file(native(target), native(bak), error))
                throw FileAccessError(QStringLiteral("Cannot keep a backup of '%1': %2")
                                          .arg(target, QString::fromStdString(error.message())));
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        std::filesystem::rename(native(temporaries[i]->fileName()), native(targets[i]), error);
        if (error) {
            const QString done = i == 0 ? QStringLiteral("nothing was replaced")
                                        : QStringLiteral("%1 of the 3 files were replaced%2")
                                              .arg(i)
                                              .arg(backup ? QStringLiteral("; the previous files are kept as .bak")
                                                          : QString());
            throw FileAccessError(QStringLiteral("Cannot replace '%1': %2 (%3)")
                                      .arg(targets[i], QString::fromStdString(error.message()), done));
        }
    }
}

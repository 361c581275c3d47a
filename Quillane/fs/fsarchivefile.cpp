/*
 * Finds the .fi and .fl that go with an .fs path, reads the three files whole, and writes them
 * back through the atomic multi-file writer. Reading and writing both resolve names through
 * fs_triple_paths, so a save goes to the same three files that were read.
 */
#include "fsarchivefile.h"

#include "atomicfile.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString companion(const QString& fs_path, QChar last_lower)
{
    const QFileInfo info(fs_path);
    const QString suffix = info.suffix();
    // The second letter of the extension picks the case: "a.FS" gives "FI", "a.fs" gives "fi", and
    // "a.Fs" gives "Fi" (first letter kept, second lower).
    QString wanted_suffix = suffix.left(1) + (suffix.size() > 1 && suffix[1].isUpper() ? last_lower.toUpper() : last_lower);
    const QString base = info.completeBaseName();
    const QString wanted = info.dir().filePath(base + QLatin1Char('.') + wanted_suffix);
    // The folder is scanned only when the exact name is missing and the extension has two letters.
    // Otherwise the exact name is returned even if absent, and read_fs_triple then reports it.
    if (QFileInfo::exists(wanted) || suffix.size() != 2)
        return wanted;
    const QStringList names = info.dir().entryList(QDir::Files);
    for (const QString& name : names)
        if (name.compare(base + QLatin1Char('.') + wanted_suffix, Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    return wanted;
}

} // namespace

FsTriplePaths fs_triple_paths(const QString& fs_path)
{
    return {fs_path, companion(fs_path, QLatin1Char('i')), companion(fs_path, QLatin1Char('l'))};
}

FsTriple read_fs_triple(const QString& fs_path)
{
    const FsTriplePaths paths = fs_triple_paths(fs_path);
    // All three paths are checked before any is read, so the error names the first missing file
    // rather than failing partway through.
    for (const QString& path : {paths.fs, paths.fi, paths.fl})
        if (!QFileInfo::exists(path))
            throw FileNotFoundError(QStringLiteral("No such file: '%1' (an archive needs its .fs, .fi and .fl side by side)")
                                        .arg(path));
    return {read_whole_file(paths.fs), read_whole_file(paths.fi), read_whole_file(paths.fl)};
}

void write_fs_triple(const QString& fs_path, const FsTriple& triple, bool backup)
{
    const FsTriplePaths paths = fs_triple_paths(fs_path);
    // The index files first: the journal lies beside the .fi.
    AtomicWriteOptions options;
    options.keep_backups = backup;
    write_files_atomically({{paths.fi, triple.fi}, {paths.fl, triple.fl}, {paths.fs, triple.fs}}, options);
}

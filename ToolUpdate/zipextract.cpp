/*
 * Extracts a zip archive into a folder with libzip in two passes. The first pass reads every
 * entry's name and attributes and throws before anything is written if a name is absolute,
 * contains "..", or is a Unix symbolic link. The second pass creates folders, writes each file
 * through QSaveFile and copies the stored Unix permission bits. Problems with the archive's
 * content raise ValueError, and write failures raise FileAccessError. The unique_ptr discards the
 * archive on every exit, including thrown errors.
 */
#include "zipextract.h"

#include "platformfile.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

#include <zip.h>

namespace {

// The file type bits of a Unix mode as zip archives store it (the same values on every system).
constexpr zip_uint32_t UNIX_FILE_TYPE = 0170000;
// A Unix mode holds its file type in the UNIX_FILE_TYPE bits, and this value there marks a
// symbolic link.
constexpr zip_uint32_t UNIX_SYMBOLIC_LINK = 0120000;

struct ZipCloser {
    // zip_discard closes without writing anything back, which suits an archive opened read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

struct Entry {
    zip_uint64_t index;
    QString path; // relative, '/'-separated
    bool is_folder;
    int mode; // permission bits, or -1 when the archive does not say
};

// Returns empty for an acceptable name, or the reason it is refused. Backslashes count as
// separators, so "..\x" and "C:\x" are caught as well as "../x" and "/x"; a drive is recognised by
// ':' in the second place.
QString unsafe_reason(const QString& name)
{
    const QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':')))
        return QStringLiteral("an absolute path");
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return QStringLiteral("a '..' component");
    return {};
}

} // namespace

void extract_zip(const QString& zip_path, const QString& destination)
{
    QFile probe(zip_path);
    // The "PK" signature check gives a plain message for a download that is not an archive before
    // libzip is asked to open it.
    if (!probe.open(QIODevice::ReadOnly) || !probe.peek(2).startsWith("PK"))
        throw ValueError(QStringLiteral("'%1' is not a zip archive").arg(QFileInfo(zip_path).fileName()));
    probe.close();

    int error_code = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(c_library_file_name(zip_path).constData(), ZIP_RDONLY, &error_code));
    if (!archive)
        throw ValueError(QStringLiteral("'%1' is not a zip archive").arg(QFileInfo(zip_path).fileName()));

    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // ZIP_FL_ENC_GUESS has libzip convert names without the UTF-8 flag to UTF-8, so fromUtf8
        // applies to every name.
        const char* raw = zip_get_name(archive.get(), index, ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (name.isEmpty())
            throw ValueError(QStringLiteral("The archive has an entry without a name (entry %1)").arg(i));
        const QString reason = unsafe_reason(name);
        if (!reason.isEmpty())
            throw ValueError(QStringLiteral("The archive entry '%1' has %2; nothing was installed").arg(name, reason));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        int mode = -1;
        // The Unix mode sits in the upper 16 bits of the external attributes and is read only for
        // entries made on Unix; other entries keep mode -1 and the default permissions.
        if (zip_file_get_external_attributes(archive.get(), index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
            const zip_uint32_t unix_mode = attributes >> 16;
            if ((unix_mode & UNIX_FILE_TYPE) == UNIX_SYMBOLIC_LINK)
                throw ValueError(
                    QStringLiteral("The archive entry '%1' is a symbolic link; nothing was installed").arg(name));
            // A stored mode of 0 is treated as absent; otherwise only the permission bits are
            // kept, e.g. 0100755 gives 0755.
            if (unix_mode != 0)
                mode = static_cast<int>(unix_mode & 0777);
        }
        QString path = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A trailing slash marks a folder; cleanPath then drops it from the stored path.
        const bool is_folder = path.endsWith(QLatin1Char('/'));
        entries.push_back({index, QDir::cleanPath(path), is_folder, mode});
    }

    const QDir root(destination);
    const QString root_path = QDir::cleanPath(root.absolutePath()) + QLatin1Char('/');
    for (const Entry& entry : entries) {
        const QString target = QDir::cleanPath(root.absoluteFilePath(entry.path));
        // The added '/' makes the prefix test exact: "/x/tool2/a" does not count as inside
        // "/x/tool", while the root itself, "/x/tool/", does.
        if (!(target + QLatin1Char('/')).startsWith(root_path))
            throw ValueError(QStringLiteral("The archive entry '%1' leaves the install folder").arg(entry.path));
        if (entry.is_folder) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        zip_file_t* file = zip_fopen_index(archive.get(), entry.index, 0);
        if (!file)
            throw ValueError(QStringLiteral("The archive entry '%1' cannot be read").arg(entry.path));
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // entry leaves no half-written file under its name.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly)) {
            zip_fclose(file);
            throw FileAccessError(QStringLiteral("Cannot write '%1'").arg(target));
        }
        char buffer[65536];
        zip_int64_t got = 0;
        bool written = true;
        // After a short write the rest of the entry is still read but no longer written; got ends
        // at 0 at the end of the entry and is negative on a read error.
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            written = written && out.write(buffer, got) == got;
        zip_fclose(file);
        if (got < 0)
            throw ValueError(QStringLiteral("The archive entry '%1' is damaged").arg(entry.path));
        if (!written || !out.commit())
            throw FileAccessError(QStringLiteral("Cannot write '%1'").arg(target));
        // The owner bits also set Qt's User flags, since the file was just written by the current
        // user.
        if (entry.mode >= 0) {
            QFileDevice::Permissions permissions;
            const int m = entry.mode;
            if (m & 0400) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
            if (m & 0200) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
            if (m & 0100) permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
            if (m & 0040) permissions |= QFileDevice::ReadGroup;
            if (m & 0020) permissions |= QFileDevice::WriteGroup;
            if (m & 0010) permissions |= QFileDevice::ExeGroup;
            if (m & 0004) permissions |= QFileDevice::ReadOther;
            if (m & 0002) permissions |= QFileDevice::WriteOther;
            if (m & 0001) permissions |= QFileDevice::ExeOther;
            QFile::setPermissions(target, permissions);
        }
    }
}

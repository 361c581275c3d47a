#include "runtimepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The file that marks an installation: every program needs the game data resources. A file, not
// the folder: Windows matches names in any case, and a build folder holds other "resources" folders.
const QString MARKER = QStringLiteral("Quillane/Resources/json/sysfnt_data.json");

bool is_writable_folder(const QString& path)
{
    // A file made and removed there: permission bits and attributes do not tell on every system (on
    // Windows a folder's read-only attribute says nothing of its access rights).
    if (!QFileInfo(path).isDir())
        return false;
    QTemporaryFile probe(QDir(path).filePath(QStringLiteral(".kelvorn-write-test-XXXXXX")));
    return probe.open();
}

} // namespace

QStringList resource_search_folders()
{
    QStringList folders;
    if (!QCoreApplication::instance())
        return folders;
    const QDir program(QCoreApplication::applicationDirPath());
    folders << program.absolutePath();
    // bin/../share/kelvorn of an installation under a prefix.
    folders << QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/kelvorn")));
    return folders;
}

QString resource_path(const QString& relative)
{
    if (QFileInfo(relative).isAbsolute() || QFileInfo::exists(relative))
        return relative;
    for (const QString& folder : resource_search_folders()) {
        const QString candidate = QDir(folder).filePath(relative);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return relative;
}

QString writable_folder()
{
    // The folder of the shipped files, the way resource_path() finds it.
    const QString marker = resource_path(MARKER);
    // Found nowhere: the working folder, as for a folder run in place.
    const QString base = QFileInfo(marker).isAbsolute() ? QDir::cleanPath(marker + QStringLiteral("/../../../.."))
                                                        : QDir::currentPath();
    if (is_writable_folder(base))
        return base;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(data);
    return data;
}

QString writable_path(const QString& relative)
{
    if (QFileInfo(relative).isAbsolute())
        return relative;
    const QString folder = writable_folder();
    if (QDir(folder) == QDir::current())
        return relative;
    return QDir(folder).filePath(relative);
}

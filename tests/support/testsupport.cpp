/*
 * Finds committed fixtures below the source tree named by KELVORN_SOURCE_DIR, using the current
 * folder when that variable is empty or unset, and turns hex text and whole files into bytes.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>

namespace testsupport {

QString source_dir()
{
    const QString dir = qEnvironmentVariable("KELVORN_SOURCE_DIR");
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

QString fixture_path(const QString& name)
{
    return QDir(source_dir()).filePath(QStringLiteral("tests/fixtures/") + name);
}

QByteArray hex(const char* text)
{
    QByteArray compact(text);
    compact.replace(' ', "");
    return QByteArray::fromHex(compact);
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // False is returned when the file cannot be opened and also when fewer bytes are written than
    // given.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testsupport

#include "testsupport.h"

#include <QDir>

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

} // namespace testsupport

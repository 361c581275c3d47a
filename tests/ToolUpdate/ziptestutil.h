#pragma once
// Builds zip archives for the updater tests, including the malicious shapes an install must refuse.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

// The file type of a symbolic link in a Unix mode, as zip archives store it.
constexpr int UNIX_SYMBOLIC_LINK = 0120000;

struct ZipEntry {
    QString name;
    QByteArray data;
    int unix_mode = 0; // 0: no Unix attributes; UNIX_SYMBOLIC_LINK | 0777 makes a symbolic link
};

inline QByteArray make_zip(const QList<ZipEntry>& entries)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("a.zip")));
    int error = 0;
    zip_t* archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const ZipEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            auto* copy = static_cast<char*>(malloc(static_cast<size_t>(entry.data.size()) + 1));
            memcpy(copy, entry.data.constData(), static_cast<size_t>(entry.data.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(entry.data.size()), 1);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (index >= 0 && entry.unix_mode)
            zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(entry.unix_mode) << 16);
    }
    if (zip_close(archive) != 0)
        return {};
    QFile file(dir.filePath(QStringLiteral("a.zip")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

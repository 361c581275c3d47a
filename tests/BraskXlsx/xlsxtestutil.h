#pragma once
// Helpers shared by the spreadsheet tool's tests: one loaded store, synthetic monster files whose
// ids all name reference entries, and a look inside the written workbook's zip parts.
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"
#include "quillaneerrors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTest>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace xlsxtest {

// The store every test uses (tests run in the staged folder, beside Quillane/).
inline GameData& store()
{
    static GameData* game_data = [] {
        auto* data = new GameData(QStringLiteral("Quillane"));
        data->load_all();
        return data;
    }();
    return *game_data;
}

inline QByteArray encode(const QString& text)
{
    return store().translate_str_to_hex(text);
}

// A monster whose stored ids all exist in the reference lists, with a name and three texts.
inline testsupport::MonsterFixture monster(const QString& name, int seed = 0)
{
    testsupport::MonsterFixture f = testsupport::MonsterFixture::sample(encode(name));
    for (int i = 0; i < 8; ++i)
        f.record.renzokuken[i] = static_cast<uint16_t>(seed + i);
    f.record.stats[0] = {static_cast<uint8_t>(seed), 2, 3, 4};
    f.record.card = {static_cast<uint8_t>(seed % 100), 2, 3};
    f.model_animation = QByteArray::fromHex("0300000010000000200000003000000000"); // three animations
    f.battle_texts = {encode(QStringLiteral("Hello {Squall}")), encode(QStringLiteral("Second text")),
                      encode(QStringLiteral("Third"))};
    return f;
}

inline QString write_file(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileAccessError(path);
    file.write(bytes);
    return path;
}

using testsupport::read_file;

// One part of a zip archive (an empty array when it is missing).
inline QByteArray zip_part(const QString& path, const QString& part)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return QByteArray();
    QByteArray data;
    if (zip_file_t* file = zip_fopen(archive, part.toUtf8().constData(), 0)) {
        char buffer[65536];
        zip_int64_t got = 0;
        while ((got = zip_fread(file, buffer, sizeof buffer)) > 0)
            data.append(buffer, static_cast<qsizetype>(got));
        zip_fclose(file);
    }
    zip_discard(archive);
    return data;
}

// Replaces one part of a zip archive (a workbook edited as a spreadsheet program would save it).
inline bool replace_zip_part(const QString& path, const QString& part, const QByteArray& data)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!archive)
        return false;
    const zip_int64_t index = zip_name_locate(archive, part.toUtf8().constData(), 0);
    void* copy = std::malloc(static_cast<size_t>(data.size()));
    zip_source_t* source = nullptr;
    if (copy) {
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
        source = zip_source_buffer(archive, copy, static_cast<zip_uint64_t>(data.size()), 1);
        if (!source)
            std::free(copy);
    }
    if (index < 0 || !source || zip_file_replace(archive, static_cast<zip_uint64_t>(index), source, 0) < 0) {
        if (source)
            zip_source_free(source);
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

} // namespace xlsxtest

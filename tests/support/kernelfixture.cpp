/*
 * Builds a kernel.bin from the section list in GameData's kernel JSON and reads numbers back from
 * one. build_kernel fills each data section's records with patterned bytes, writes each record's
 * 2-byte text offsets into it and gathers the texts in a block. A second pass makes each text
 * section the block of the data section it links to, and the header of 4-byte section starts comes
 * last. header_entry and text_offset read those numbers back with the same little-endian layout.
 */
#include "kernelfixture.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kernelfixture {

namespace {

// Overwrites `size` bytes at `pos`, lowest byte first; `out` must already be long enough.
void put_le(QByteArray& out, qsizetype pos, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        out[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

quint64 get_le(const QByteArray& in, qsizetype pos, int size)
{
    quint64 value = 0;
    // Reads from the highest byte down, so bytes 04 03 02 01 give 0x01020304.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<quint8>(in[pos + i]);
    return value;
}

QJsonArray entries(const GameData& game_data)
{
    return game_data.kernel_data_json.value(QStringLiteral("sections")).toArray();
}

} // namespace

QByteArray stored_text(const GameData& game_data, const QString& text)
{
    return game_data.translate_str_to_hex(text) + QByteArray(1, '\0');
}

QString generated_text(int section_id, int field)
{
    return QStringLiteral("S%1 T%2").arg(section_id).arg(field);
}

qint64 header_entry(const QByteArray& bytes, int k)
{
    return static_cast<qint64>(get_le(bytes, 4 * k, 4));
}

qint64 text_offset(const GameData& game_data, const QByteArray& bytes, int data_section_id, int field)
{
    // Section ids are 1-based while the JSON array is 0-based. Field f sits in record f /
    // per_record at slot f % per_record: with 3 offsets per record and 20-byte records, field 4
    // lies 20 + 2 = 22 bytes after the section start.
    const QJsonObject entry = entries(game_data)[data_section_id - 1].toObject();
    const int per_record = entry.value(QStringLiteral("sub_section_nb_text_offset")).toInt();
    const int size = entry.value(QStringLiteral("sub_section_size")).toInt();
    const qint64 pos = header_entry(bytes, data_section_id) + qint64(field / per_record) * size + 2 * (field % per_record);
    return static_cast<qint64>(get_le(bytes, pos, 2));
}

KernelFile build_kernel(const GameData& game_data, const KernelLayout& layout)
{
    const QJsonArray list = entries(game_data);
    const int n = static_cast<int>(list.size());
    QList<QByteArray> sections(n + 1);
    KernelFile file;

    // Data sections: records with their text offsets, opaque bytes that include 00 and FF.
    QMap<int, QByteArray> text_blocks;
    for (int k = 1; k <= n; ++k) {
        const QJsonObject entry = list[k - 1].toObject();
        if (entry.value(QStringLiteral("type")).toInt() != int(SectionType::DATA))
            continue;
        const int count = entry.value(QStringLiteral("number_sub_section")).toInt();
        const int size = entry.value(QStringLiteral("sub_section_size")).toInt();
        const int per_record = entry.value(QStringLiteral("sub_section_nb_text_offset")).toInt();
        QByteArray data(qsizetype(count) * size, '\0');
        for (qsizetype b = 0; b < data.size(); ++b)
            data[b] = static_cast<char>((k * 31 + b * 7) & 0xFF);
        QByteArray block;
        const QList<QByteArray> given = layout.texts.value(k);
        const QSet<int> no_text = layout.no_text.value(k);
        int piece = 0;
        for (int field = 0; field < count * per_record; ++field) {
            const qsizetype pos = qsizetype(field / per_record) * size + 2 * (field % per_record);
            // A field without text stores 0xFFFF and uses no piece of `given`, so the given texts
            // map onto the remaining fields in order.
            if (no_text.contains(field)) {
                put_le(data, pos, 0xFFFF, 2);
                file.offsets[k].append(0xFFFF);
                continue;
            }
            // Each offset is relative to the start of the linked text section, which is the length
            // of the block so far.
            put_le(data, pos, block.size(), 2);
            file.offsets[k].append(block.size());
            // Once `given` runs out, fields get the generated text "S<k> T<field>", encoded with
            // one terminator.
            block += piece < given.size() ? given[piece] : stored_text(game_data, generated_text(k, field));
            ++piece;
        }
        sections[k] = data + layout.trailing.value(k);
        text_blocks[k] = block;
    }
    // Runs after every data section so that all text blocks exist. A text section whose linked id
    // has no block gets an empty one.
    for (int k = 1; k <= n; ++k) {
        const QJsonObject entry = list[k - 1].toObject();
        if (entry.value(QStringLiteral("type")).toInt() == int(SectionType::FF8_TEXT))
            sections[k] = text_blocks.value(entry.value(QStringLiteral("section_id_data_linked")).toInt());
    }

    QByteArray header(4 * (n + 1), '\0');
    // Header entry 0 comes from layout.first_entry and is not computed; entries 1 to n are the
    // section starts.
    put_le(header, 0, layout.first_entry, 4);
    // The first section starts right after the 4 × (n + 1)-byte header. Sections that are neither
    // data nor text stay empty, so each shares its start with the next section.
    qint64 running = header.size();
    file.starts.append(0);
    for (int k = 1; k <= n; ++k) {
        put_le(header, 4 * k, running, 4);
        file.starts.append(running);
        running += sections[k].size();
    }
    file.bytes = header;
    for (int k = 1; k <= n; ++k)
        file.bytes += sections[k];
    return file;
}

} // namespace kernelfixture

/*
 * Builds the byte layouts of FS/FI/FL archives and of the files stored in them, for tests.
 * fs_fixture_archive is the core: each entry adds a 12-byte index record to fi (size, offset into
 * fs, compression), its stored form to fs and its path line to fl. The field and world builders
 * call it twice: first for inner archives, whose three parts then become entries of the outer one
 * through nested_triple. append_u32 writes every integer little-endian, and write_fs_fixture then
 * puts the three parts on disk side by side.
 */
#include "fsfixture.h"

#include "lz4block.h"
#include "testsupport.h"

namespace testsupport {

namespace {

// Least significant byte first: 0x01020304 appends 04 03 02 01.
void append_u32(QByteArray& out, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QString root(const QString& lang)
{
    return QStringLiteral("C:\\ff8\\Data\\") + lang + QLatin1Char('\\');
}

// Turns the three parts of an inner archive into entries of an outer one. The .fs and .fi parts
// take `compressed`, while .fl is always stored raw (compression 0).
QVector<FsFixtureEntry> nested_triple(const QString& base_path, const FsTriple& triple, quint32 compressed = 1)
{
    return {{base_path + QStringLiteral(".fs"), triple.fs, compressed},
            {base_path + QStringLiteral(".fi"), triple.fi, compressed},
            {base_path + QStringLiteral(".fl"), triple.fl, 0}};
}

} // namespace

QByteArray fs_fixture_literal_lzss(const QByteArray& data)
{
    QByteArray out;
    // One flag byte per group of up to 8 bytes, with every bit set for the bytes present.
    for (qsizetype i = 0; i < data.size(); i += 8) {
        const QByteArray group = data.mid(i, 8);
        // For a short last group only the low bits are set: a 3-byte group gives 0xFF >> 5 = 0x07.
        // A 10-byte input thus becomes 0xFF, 8 bytes, 0x03, 2 bytes: 12 bytes in all.
        out.append(static_cast<char>(0xFF >> (8 - group.size())));
        out.append(group);
    }
    return out;
}

QByteArray fs_fixture_lz4_entry(const QByteArray& data)
{
    const QByteArray block = lz4block::compress(data);
    QByteArray out;
    // The leading length counts the 8 bytes of "4ZL_" and the size field plus the block, so the
    // whole entry is that value plus 4.
    append_u32(out, static_cast<quint32>(block.size() + 8));
    out.append("4ZL_");
    append_u32(out, static_cast<quint32>(data.size()));
    return out + block;
}

FsTriple fs_fixture_archive(const QVector<FsFixtureEntry>& entries)
{
    FsTriple triple;
    for (const FsFixtureEntry& entry : entries) {
        // fi records the uncompressed size and the offset at which the entry's stored form begins
        // in fs. That offset is taken before appending, so entries sit back to back in input
        // order.
        append_u32(triple.fi, static_cast<quint32>(entry.content.size()));
        append_u32(triple.fi, static_cast<quint32>(triple.fs.size()));
        append_u32(triple.fi, entry.compression);
        // LZSS entries carry their own 4-byte stream length before the stream, and LZ4 entries
        // carry the header from fs_fixture_lz4_entry. Any other value, 0 included, stores the
        // bytes as they are.
        if (entry.compression == 1) {
            const QByteArray stream = fs_fixture_literal_lzss(entry.content);
            append_u32(triple.fs, static_cast<quint32>(stream.size()));
            triple.fs.append(stream);
        } else if (entry.compression == 2) {
            triple.fs.append(fs_fixture_lz4_entry(entry.content));
        } else {
            triple.fs.append(entry.content);
        }
        // One Latin-1 path per line, ending in CR LF, in the same order as the fi records.
        triple.fl.append(entry.path.toLatin1()).append("\r\n");
    }
    return triple;
}

QByteArray fs_fixture_msd(const QVector<QByteArray>& texts)
{
    QByteArray out;
    // Offsets count from the start of the file, after one 4-byte offset per text, so the first
    // text begins at 4 × count. Texts "Hi" and "Yo" give offsets 8 and 11 and a 14-byte file.
    quint32 offset = 4 * static_cast<quint32>(texts.size());
    for (const QByteArray& text : texts) {
        append_u32(out, offset);
        offset += static_cast<quint32>(text.size() + 1);
    }
    for (const QByteArray& text : texts)
        out.append(text).append('\0');
    return out;
}

QByteArray fs_fixture_wmset(const QMap<int, QVector<QByteArray>>& texts)
{
    QVector<QByteArray> sections;
    for (int k = 0; k < 48; ++k) {
        QByteArray section;
        // Only sections 13 and 31 hold texts. A missing key in `texts` yields an empty list, so
        // such a section holds just the zero entry.
        if (k == 13 || k == 31) {
            const QVector<QByteArray> strings = texts.value(k);
            // Offsets are relative to the section start, and the list has one extra slot for the
            // closing zero. With two texts, the first therefore begins at 12.
            quint32 offset = 4 * static_cast<quint32>(strings.size() + 1);
            for (const QByteArray& text : strings) {
                append_u32(section, offset);
                offset += static_cast<quint32>(text.size() + 1);
            }
            append_u32(section, 0);
            for (const QByteArray& text : strings)
                section.append(text).append('\0');
            // Pads each text section to a multiple of 4 bytes.
            while (section.size() % 4)
                section.append('\0');
        } else {
            section = QByteArray(8, static_cast<char>(k));
        }
        sections.append(section);
    }
    QByteArray out;
    // Section offsets count from the file start, after the 48 × 4 = 192-byte header. Section 0
    // starts at 192, and with its 8 bytes section 1 starts at 200.
    quint32 offset = 4 * 48;
    for (const QByteArray& section : sections) {
        append_u32(out, offset);
        offset += static_cast<quint32>(section.size());
    }
    for (const QByteArray& section : sections)
        out.append(section);
    return out;
}

QString fs_fixture_msd_path(const QString& field, const QString& lang)
{
    // The folder is the first two letters of the field name: "bccent12" gives
    // FIELD\mapdata\bc\bccent12\bccent12.msd.
    return root(lang) + QStringLiteral("FIELD\\mapdata\\%1\\%2\\%2.msd").arg(field.left(2), field);
}

FsTriple fs_fixture_field_archive(const QVector<FieldFixture>& fields, const QString& lang, quint32 compressed)
{
    QByteArray maplist;
    for (const FieldFixture& field : fields)
        maplist.append(field.name.toLatin1()).append('\n');
    // The map list, one name per line in `fields` order, is itself wrapped in an inner archive
    // nested under FIELD\mapdata.
    const FsTriple mapdata = fs_fixture_archive({{root(lang) + QStringLiteral("FIELD\\mapdata\\maplist"), maplist, compressed}});
    QVector<FsFixtureEntry> top = nested_triple(root(lang) + QStringLiteral("FIELD\\mapdata"), mapdata, compressed);
    for (const FieldFixture& field : fields) {
        const QString folder = root(lang) + QStringLiteral("FIELD\\mapdata\\%1\\%2\\").arg(field.name.left(2), field.name);
        // Each field gets an inner archive of .inf (always raw), .msd and .jsm. The .inf and .jsm
        // contents are placeholder bytes tagged with the field name.
        const FsTriple inner = fs_fixture_archive({
            {folder + field.name + QStringLiteral(".inf"), QByteArray("INF:") + field.name.toLatin1() + QByteArray(20, '\x01'), 0},
            {folder + field.name + QStringLiteral(".msd"), fs_fixture_msd(field.texts), compressed},
            {folder + field.name + QStringLiteral(".jsm"), QByteArray(64, '\x07') + field.name.toLatin1(), compressed},
        });
        top += nested_triple(root(lang) + QStringLiteral("FIELD\\mapdata\\%1\\%2").arg(field.name.left(2), field.name), inner,
                             compressed);
    }
    // The outer archive lists the map list triple first, then each field's triple in order.
    return fs_fixture_archive(top);
}

FsTriple fs_fixture_world_archive(const QMap<int, QVector<QByteArray>>& texts, const QString& lang, quint32 compressed)
{
    const QString dat = root(lang) + QStringLiteral("world\\dat\\");
    return fs_fixture_archive({{dat + QStringLiteral("wmx.obj"), QByteArray(300, '\x2A'), compressed},
                               {dat + QStringLiteral("wmsetus.obj"), fs_fixture_wmset(texts), compressed},
                               {dat + QStringLiteral("texl.obj"), QByteArray(40, '\x11'), 0}});
}

bool write_fs_fixture(const QString& fs_path, const FsTriple& triple)
{
    // Drops the last three characters (".fs" in the expected path) to name the .fi and .fl beside
    // it. Writing stops at the first failure, so the later parts are then not written.
    const QString base = fs_path.left(fs_path.size() - 3);
    return write_file(fs_path, triple.fs) && write_file(base + QStringLiteral(".fi"), triple.fi) &&
           write_file(base + QStringLiteral(".fl"), triple.fl);
}

} // namespace testsupport

/*
 * Parses and builds the three-part archive. The .fi holds 12-byte little-endian records (size,
 * offset, compression), the .fl lists one path per line in the same order, and the .fs holds each
 * entry's stored bytes. The constructor parses the index, builds a case-insensitive path lookup
 * and checks each entry's stored extent against the data and against the next entry by offset,
 * fixing stored_size for every entry. read, read_prefix and decode unpack an entry by its
 * compression kind. nested_triple finds a .fs entry's sibling .fi and .fl, and open_nested opens
 * them with depth and cycle checks through the fingerprint lineage. rebuild and write go the other
 * way: replaced entries are stored again, the others are copied unchanged in their physical order.
 */
#include "fsarchive.h"

#include "bytesio.h"
#include "lz4block.h"
#include "lzss.h"
#include "quillaneerrors.h"

#include <QCryptographicHash>
#include <algorithm>
#include <limits>

namespace {

// Each .fi record holds three u32 values: size, offset, compression.
constexpr int FI_RECORD_SIZE = 12;
// A compressed entry starts with a u32 giving the length of the stream after it.
constexpr int LENGTH_PREFIX_SIZE = 4;

QString base_of(const QString& path)
{
    // The last three characters are cut off, so callers pass only paths already checked to end in
    // ".fs".
    return path.left(path.size() - 3); // "x.fs" -> "x"
}

QByteArray fingerprint(const FsTriple& triple)
{
    // The index, the path list and the data size: a nested archive that repeats all three is a loop.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(triple.fi);
    hash.addData(triple.fl);
    // Only the count of data bytes is hashed, not the data itself.
    hash.addData(QByteArray::number(triple.fs.size()));
    return hash.result();
}

} // namespace

QVector<FsEntry> FsArchive::parse_index(const QByteArray& fi, const QByteArray& fl, const QString& name)
{
    // A 36-byte index holds 3 entries; a 40-byte one is rejected.
    if (fi.size() % FI_RECORD_SIZE != 0)
        throw ArchiveError(QStringLiteral("%1: the index (.fi) holds %2 bytes, not a whole number of %3-byte entries")
                               .arg(name)
                               .arg(fi.size())
                               .arg(FI_RECORD_SIZE));
    const QVector<QString> paths = parse_fl(fl);
    const qsizetype count = fi.size() / FI_RECORD_SIZE;
    // parse_fl drops empty lines, so blank lines in the list do not count as paths.
    if (paths.size() != count)
        throw ArchiveError(QStringLiteral("%1: the path list (.fl) has %2 path(s) for %3 index entries")
                               .arg(name)
                               .arg(paths.size())
                               .arg(count));
    QVector<FsEntry> entries(count);
    for (qsizetype i = 0; i < count; ++i) {
        FsEntry& entry = entries[i];
        entry.path = paths[i];
        entry.size = static_cast<quint32>(bytesio::read_le(fi, i * FI_RECORD_SIZE, 4));
        entry.offset = static_cast<quint32>(bytesio::read_le(fi, i * FI_RECORD_SIZE + 4, 4));
        entry.compression = static_cast<quint32>(bytesio::read_le(fi, i * FI_RECORD_SIZE + 8, 4));
    }
    return entries;
}

FsArchive::FsArchive(FsTriple triple, const QString& name) : m_triple(std::move(triple)), m_name(name)
{
    const QByteArray& fl = m_triple.fl;
    // CRLF is chosen when the list contains any CRLF, or has no LF at all (an empty or one-line
    // list). LF is chosen otherwise. write reproduces this list with these two flags.
    m_fl_line_end = fl.contains("\r\n") || !fl.contains('\n') ? QByteArray("\r\n") : QByteArray("\n");
    // An empty list counts as ending in a line break.
    m_fl_final_line_end = fl.isEmpty() || fl.endsWith('\n');
    m_entries = parse_index(m_triple.fi, fl, m_name);
    const qsizetype count = m_entries.size();

    const qsizetype fs_size = m_triple.fs.size();
    QVector<int> unknown_kinds;
    for (qsizetype i = 0; i < count; ++i) {
        const FsEntry& entry = m_entries[i];
        // The key is lower-cased, so paths that differ only in case share it and the first of them
        // wins.
        if (!m_index_of.contains(entry.path.toLower())) // the first of equal paths
            m_index_of.insert(entry.path.toLower(), static_cast<int>(i));
        const QString label = entry_label(static_cast<int>(i));
        // An offset equal to the data size is accepted only for an empty entry.
        if (entry.offset > fs_size || (entry.offset == fs_size && entry.size > 0))
            throw ArchiveError(QStringLiteral("%1 starts at %2, past the end of the archive data (%3 bytes)")
                                   .arg(label)
                                   .arg(entry.offset)
                                   .arg(fs_size));
        qint64 stored = entry.size;
        if (entry.compression == static_cast<quint32>(FsCompression::LZSS) ||
            entry.compression == static_cast<quint32>(FsCompression::LZ4)) {
            if (entry.offset + LENGTH_PREFIX_SIZE > fs_size)
                throw ArchiveError(QStringLiteral("%1: its length prefix at %2 runs past the end of the archive data (%3 bytes)")
                                       .arg(label)
                                       .arg(entry.offset)
                                       .arg(fs_size));
            // For LZSS and LZ4 the stored size is the prefix plus its value: a prefix holding 100
            // gives 104 stored bytes. Uncompressed entries keep the index size.
            stored = LENGTH_PREFIX_SIZE + static_cast<qint64>(bytesio::read_le(m_triple.fs, entry.offset, 4));
        } else if (entry.compression != static_cast<quint32>(FsCompression::NONE)) {
            stored = -1; // a kind not known here: it takes the room up to the next entry (below)
        }
        // An unknown kind's -1 makes this sum at most the entry's offset, so such an entry always
        // passes this check.
        if (entry.offset + stored > fs_size)
            throw ArchiveError(QStringLiteral("%1: %2 stored bytes from %3 run past the end of the archive data (%4 bytes)")
                                   .arg(label)
                                   .arg(stored)
                                   .arg(entry.offset)
                                   .arg(fs_size));
        // The -1 is clamped to 0 here; the loop below gives unknown kinds their real size.
        m_entries[i].stored_size = static_cast<quint32>(std::max<qint64>(stored, 0));
        if (stored < 0)
            unknown_kinds.append(static_cast<int>(i));
    }

    // Each stored entry must end where the next one (by offset) begins.
    const QVector<int> order = physical_order();
    for (qsizetype k = 0; k < order.size(); ++k) {
        const FsEntry& entry = m_entries[order[k]];
        qsizetype next = k + 1;
        // Entries sharing a start offset are skipped, so "next" is the first entry that starts
        // later.
        while (next < order.size() && m_entries[order[next]].offset == entry.offset)
            ++next;
        if (unknown_kinds.contains(order[k]))
            m_entries[order[k]].stored_size =
                static_cast<quint32>((next < order.size() ? qint64(m_entries[order[next]].offset) : fs_size) - entry.offset);
        // Only overlap is rejected; gaps between entries are allowed.
        if (next < order.size() && qint64(entry.offset) + entry.stored_size > m_entries[order[next]].offset)
            throw ArchiveError(QStringLiteral("%1: %2 stored bytes from %3 run into the next entry at %4")
                                   .arg(entry_label(order[k]))
                                   .arg(entry.stored_size)
                                   .arg(entry.offset)
                                   .arg(m_entries[order[next]].offset));
    }
    // The lineage starts with this archive's own fingerprint. open_nested puts the ancestors in
    // front of it.
    m_lineage.append(fingerprint(m_triple));
}

QVector<QString> FsArchive::parse_fl(const QByteArray& fl)
{
    QVector<QString> paths;
    // The list is split on LF, a trailing CR is dropped and empty lines are skipped. Latin-1 maps
    // each byte to one character.
    for (const QByteArray& raw : fl.split('\n')) {
        QByteArray line = raw;
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            paths.append(QString::fromLatin1(line));
    }
    return paths;
}

QString FsArchive::entry_label(int index) const
{
    return QStringLiteral("%1: entry '%2'").arg(m_name, m_entries[index].path);
}

QString FsArchive::compression_name(quint32 compression)
{
    switch (compression) {
    case 0: return QStringLiteral("none");
    case 1: return QStringLiteral("LZSS");
    case 2: return QStringLiteral("LZ4");
    // An unknown kind shows its number, for example "7:UNKNOWN".
    default: return QStringLiteral("%1:UNKNOWN").arg(compression);
    }
}

int FsArchive::find(const QString& path) const
{
    // The lookup ignores case and gives -1 when no entry has the path.
    return m_index_of.value(path.toLower(), -1);
}

QVector<int> FsArchive::physical_order() const
{
    QVector<int> order(m_entries.size());
    for (qsizetype i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // The stable sort keeps index order among entries that share an offset.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_entries[a].offset < m_entries[b].offset; });
    return order;
}

QByteArray FsArchive::stored_bytes(int index) const
{
    const FsEntry& entry = m_entries[index];
    // The raw stored form, length prefix or header included, which rebuild copies for entries it
    // leaves alone.
    return m_triple.fs.mid(entry.offset, entry.stored_size);
}

QByteArray FsArchive::read(int index) const
{
    const FsEntry& entry = m_entries[index];
    // The constructor's checks keep this slice inside the data.
    return decode(QByteArrayView(m_triple.fs).sliced(entry.offset, entry.stored_size), entry.size, entry.compression,
                  entry_label(index));
}

namespace {

// The LZ4 block of a stored kind-2 entry, after its header is checked against the index's size.
QByteArrayView lz4_block(QByteArrayView stored, quint32 size, const QString& label)
{
    if (stored.size() < FsArchive::LZ4_HEADER_SIZE)
        throw ArchiveError(QStringLiteral("%1: its LZ4 header is cut short (%2 stored bytes)").arg(label).arg(stored.size()));
    // The mark sits right after the 4-byte length prefix, and bytes 8 to 11 give the unpacked
    // size, which must match the index.
    if (stored.sliced(LENGTH_PREFIX_SIZE, 4) != QByteArrayView("4ZL_"))
        throw ArchiveError(QStringLiteral("%1: its LZ4 data does not start with the mark '4ZL_'").arg(label));
    const QByteArray header = stored.first(FsArchive::LZ4_HEADER_SIZE).toByteArray();
    const auto declared = static_cast<quint32>(bytesio::read_le(header, 8, 4));
    if (declared != size)
        throw ArchiveError(QStringLiteral("%1: its LZ4 header gives %2 bytes, the index %3").arg(label).arg(declared).arg(size));
    return stored.sliced(FsArchive::LZ4_HEADER_SIZE);
}

} // namespace

QByteArray FsArchive::decode(QByteArrayView stored, quint32 size, quint32 compression, const QString& label)
{
    switch (compression) {
    case static_cast<quint32>(FsCompression::NONE):
        // Stored bytes past the size are ignored; fewer than the size throw.
        if (stored.size() < static_cast<qsizetype>(size))
            throw ArchiveError(QStringLiteral("%1: %2 of its %3 bytes are stored").arg(label).arg(stored.size()).arg(size));
        return stored.first(size).toByteArray();
    case static_cast<quint32>(FsCompression::LZSS):
        if (stored.size() < LENGTH_PREFIX_SIZE)
            throw ArchiveError(QStringLiteral("%1: its length prefix is cut short").arg(label));
        // The length prefix is skipped and is not compared with the stream here.
        return lzss::decompress(stored.sliced(LENGTH_PREFIX_SIZE), size, label);
    case static_cast<quint32>(FsCompression::LZ4):
        return lz4block::decompress(lz4_block(stored, size, label), size, label);
    default:
        // Entries of an unknown kind can be opened and copied by rebuild, but not read.
        throw ArchiveError(QStringLiteral("%1 is stored with compression %2, which this tool cannot read")
                               .arg(label, compression_name(compression)));
    }
}

QByteArray FsArchive::read_prefix(int index, qsizetype length) const
{
    const FsEntry& entry = m_entries[index];
    // The length is capped at the entry's size, so asking for more than the entry holds gives at
    // most the whole entry.
    length = std::min<qsizetype>(length, entry.size);
    const QByteArrayView stored = QByteArrayView(m_triple.fs).sliced(entry.offset, entry.stored_size);
    QByteArray out;
    switch (entry.compression) {
    case static_cast<quint32>(FsCompression::NONE):
        return stored.first(std::min<qsizetype>(length, stored.size())).toByteArray();
    case static_cast<quint32>(FsCompression::LZSS):
        out = lzss::decompress_prefix(stored.sliced(LENGTH_PREFIX_SIZE), length);
        break;
    case static_cast<quint32>(FsCompression::LZ4):
        out = lz4block::decompress_prefix(lz4_block(stored, entry.size, entry_label(index)), length, entry_label(index));
        break;
    default:
        // read throws for these kinds, so this branch never returns data.
        return read(index); // reports the kind by name
    }
    // A stream that ends before the requested length throws instead of giving a shorter prefix.
    if (out.size() < length)
        throw ArchiveError(QStringLiteral("%1: the %2 stream ends after %3 of its %4 bytes")
                               .arg(entry_label(index), compression_name(entry.compression))
                               .arg(out.size())
                               .arg(entry.size));
    return out;
}

std::optional<FsNestedTriple> FsArchive::nested_triple(int fs_index) const
{
    const QString& path = m_entries[fs_index].path;
    if (!path.endsWith(QLatin1String(".fs"), Qt::CaseInsensitive))
        return std::nullopt;
    const QString base = base_of(path);
    FsNestedTriple nested;
    nested.fs = fs_index;
    // Both siblings must exist under the same base, with case ignored: "a\b.fs" needs "a\b.fi" and
    // "a\b.fl".
    nested.fi = find(base + QStringLiteral(".fi"));
    nested.fl = find(base + QStringLiteral(".fl"));
    if (nested.fi < 0 || nested.fl < 0)
        return std::nullopt;
    return nested;
}

QVector<FsNestedTriple> FsArchive::nested_triples() const
{
    QVector<FsNestedTriple> out;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (const auto nested = nested_triple(static_cast<int>(i)))
            out.append(*nested);
    return out;
}

QVector<FsNestedTriple> FsArchive::nested_triples(const QVector<FsEntry>& entries)
{
    // This works on a bare entry list. It keeps the first-of-equal-paths rule so it picks the same
    // triples as an opened archive would.
    QHash<QString, int> index_of; // the first of equal paths, as an opened archive finds them
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (!index_of.contains(entries[i].path.toLower()))
            index_of.insert(entries[i].path.toLower(), static_cast<int>(i));
    QVector<FsNestedTriple> out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& path = entries[i].path;
        if (!path.endsWith(QLatin1String(".fs"), Qt::CaseInsensitive))
            continue;
        const QString base = base_of(path).toLower();
        FsNestedTriple nested;
        nested.fs = static_cast<int>(i);
        nested.fi = index_of.value(base + QStringLiteral(".fi"), -1);
        nested.fl = index_of.value(base + QStringLiteral(".fl"), -1);
        if (nested.fi >= 0 && nested.fl >= 0)
            out.append(nested);
    }
    return out;
}

FsArchive FsArchive::open_nested(const FsNestedTriple& nested) const
{
    const QString child_name =
        m_name + QStringLiteral(" > ") + m_entries[nested.fs].path.section(QLatin1Char('\\'), -1);
    // The lineage holds this archive and its ancestors, so its length is the current depth.
    if (m_lineage.size() >= MAX_NESTING)
        throw ArchiveError(QStringLiteral("%1: archives nested more than %2 deep").arg(child_name).arg(MAX_NESTING));
    FsTriple triple{read(nested.fs), read(nested.fi), read(nested.fl)};
    // The child's fingerprint is compared with every archive it lies in.
    if (m_lineage.contains(fingerprint(triple)))
        throw ArchiveError(QStringLiteral("%1: the nested archive repeats an archive it lies in (a cycle)").arg(child_name));
    FsArchive child(std::move(triple), child_name);
    // The child's lineage is the parent's lineage followed by the child's own fingerprint.
    child.m_lineage = m_lineage + child.m_lineage;
    return child;
}

QByteArray FsArchive::store(const QByteArray& content, quint32 compression)
{
    if (compression == static_cast<quint32>(FsCompression::NONE))
        return content;
    // Every kind other than none is stored again as LZSS: the stream's length as a u32, then the
    // stream.
    const QByteArray stream = lzss::compress(content);
    QByteArray out = bytesio::to_le(static_cast<quint64>(stream.size()), 4, QStringLiteral("LZSS length"));
    out.append(stream);
    return out;
}

FsTriple FsArchive::write(const QVector<FsEntryOut>& entries, const QVector<int>& physical_order,
                          const QByteArray& fl_line_end, bool fl_final_line_end)
{
    QVector<int> order = physical_order;
    // An empty order means entries go into the data in index order.
    if (order.isEmpty())
        for (qsizetype i = 0; i < entries.size(); ++i)
            order.append(static_cast<int>(i));
    QVector<quint64> offsets(entries.size(), 0);
    FsTriple triple;
    qsizetype total = 0;
    for (const FsEntryOut& entry : entries)
        total += entry.stored.size();
    triple.fs.reserve(total);
    for (int index : order) {
        // The data is laid out in physical order, back to back with no gaps, and each entry's
        // offset is recorded as it is placed.
        offsets[index] = static_cast<quint64>(triple.fs.size());
        triple.fs.append(entries[index].stored);
    }
    // The .fi and .fl are written in index order, whatever the physical order was.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FsEntryOut& entry = entries[i];
        bytesio::append_le(triple.fi, entry.size, 4, QStringLiteral("size of ") + entry.path);
        bytesio::append_le(triple.fi, offsets[i], 4, QStringLiteral("offset of ") + entry.path);
        bytesio::append_le(triple.fi, entry.compression, 4);
        triple.fl.append(entry.path.toLatin1());
        // The last path gets a line end only when fl_final_line_end asks for one.
        if (i + 1 < entries.size() || fl_final_line_end)
            triple.fl.append(fl_line_end);
    }
    return triple;
}

FsTriple FsArchive::rebuild(const QHash<int, QByteArray>& replacements) const
{
    // With nothing replaced, the original triple is returned unchanged.
    if (replacements.isEmpty())
        return m_triple;
    QVector<FsEntryOut> out;
    out.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const FsEntry& entry = m_entries[i];
        FsEntryOut item{entry.path, entry.size, entry.compression, {}};
        const auto replaced = replacements.constFind(static_cast<int>(i));
        if (replaced == replacements.cend()) {
            item.stored = stored_bytes(static_cast<int>(i));
        } else {
            // A replaced compressed entry (LZSS, LZ4 or an unknown kind) becomes LZSS; an
            // uncompressed one stays uncompressed.
            if (entry.compression != static_cast<quint32>(FsCompression::NONE))
                item.compression = static_cast<quint32>(FsCompression::LZSS);
            // The unpacked size has to fit the index's u32 size field.
            if (replaced->size() > std::numeric_limits<quint32>::max())
                throw ValueError(QStringLiteral("%1 is too large for an archive entry").arg(entry_label(static_cast<int>(i))));
            item.size = static_cast<quint32>(replaced->size());
            item.stored = store(*replaced, item.compression);
        }
        out.append(std::move(item));
    }
    // The physical order is kept, so unchanged entries keep their relative places even though
    // their offsets move.
    FsTriple triple = write(out, physical_order(), m_fl_line_end, m_fl_final_line_end);
    triple.fl = m_triple.fl; // the paths did not change: keep the list byte for byte
    return triple;
}

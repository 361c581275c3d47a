/*
 * Parses a dialog file into its texts, keeping both the original bytes and each text's slice from
 * its offset to the next. An untouched file is therefore returned as read, and an edited one is
 * rebuilt with a fresh offset table. The constructor checks the table, text() and set_text() work
 * on the slices, and to_bytes() lays them out again.
 */
#include "msdfile.h"

#include "bytesio.h"
#include "quillaneerrors.h"

MsdFile::MsdFile(const QByteArray& bytes, const QString& what) : m_bytes(bytes)
{
    // An empty file has no table and gives zero texts; to_bytes() then returns it empty.
    if (bytes.isEmpty())
        return;
    if (bytes.size() < 4)
        throw ArchiveError(QStringLiteral("%1: a message file of %2 byte(s) holds no offset table").arg(what).arg(bytes.size()));
    // The first offset is both where the texts begin and the table's length. For example, 12 means
    // three u32 offsets.
    const quint64 first = bytesio::read_le(bytes, 0, 4);
    if (first % 4 != 0 || first > quint64(bytes.size()))
        throw ArchiveError(QStringLiteral("%1: the first text offset %2 is not a table end inside the file (%3 bytes)")
                               .arg(what)
                               .arg(first)
                               .arg(bytes.size()));
    const qsizetype count = static_cast<qsizetype>(first / 4);
    QVector<quint64> offsets(count);
    for (qsizetype i = 0; i < count; ++i) {
        offsets[i] = bytesio::read_le(bytes, 4 * i, 4);
        // Offsets must lie between the table end and the file end and never decrease, so each
        // slice cut below has a non-negative length.
        if (offsets[i] < first || offsets[i] > quint64(bytes.size()) || (i > 0 && offsets[i] < offsets[i - 1]))
            throw ArchiveError(QStringLiteral("%1: text %2 has offset %3, outside the texts (%4 to %5) or before text %6")
                                   .arg(what)
                                   .arg(i)
                                   .arg(offsets[i])
                                   .arg(first)
                                   .arg(bytes.size())
                                   .arg(i - 1));
    }
    m_texts.resize(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The last text runs to the end of the file, so any bytes after its terminator stay part
        // of it.
        const quint64 end = i + 1 < count ? offsets[i + 1] : quint64(bytes.size());
        m_texts[i].stored = bytes.mid(static_cast<qsizetype>(offsets[i]), static_cast<qsizetype>(end - offsets[i]));
    }
}

QByteArray MsdFile::text(qsizetype index) const
{
    const QByteArray& stored = m_texts[index].stored;
    const qsizetype zero = stored.indexOf('\0');
    return zero < 0 ? stored : stored.left(zero);
}

void MsdFile::set_text(qsizetype index, const QByteArray& encoded)
{
    Text& text = m_texts[index];
    // A text stored without terminator stays without one.
    const bool terminated = text.stored.contains('\0') || text.stored.isEmpty();
    text.stored = encoded;
    if (terminated)
        text.stored.append('\0');
    text.changed = true;
}

QByteArray MsdFile::to_bytes() const
{
    bool changed = false;
    for (const Text& text : m_texts)
        changed = changed || text.changed;
    // Without edits, the bytes as read are returned unchanged.
    if (!changed)
        return m_bytes;
    QByteArray out;
    // Offsets are rebuilt from the slice sizes, starting right after the table. For example, two
    // texts of 5 and 3 bytes give offsets 8 and 13.
    quint64 offset = 4 * quint64(m_texts.size());
    for (const Text& text : m_texts) {
        bytesio::append_le(out, offset, 4, QStringLiteral("message offset"));
        offset += text.stored.size();
    }
    for (const Text& text : m_texts)
        out.append(text.stored);
    return out;
}

/*
 * Reads a world-map set file's section table and the strings of its text sections, and writes the
 * file back. The constructor checks the 48 offsets and keeps them, plus the file size, as section
 * bounds, then splits each text section into strings. set_text marks a section changed. to_bytes
 * copies unchanged sections byte for byte, rebuilds changed ones and refreshes the table to the
 * new section starts.
 */
#include "wmsetfile.h"

#include "bytesio.h"
#include "quillaneerrors.h"

#include <QRegularExpression>

bool WmsetFile::is_wmset_name(const QString& file_name)
{
    // The static pattern is compiled once. For example, "WMSETUS.OBJ" matches, while "wmset.obj"
    // and "wmsetusa.obj" do not.
    static const QRegularExpression pattern(QStringLiteral("^wmset[a-z]{2}\\.obj$"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(file_name).hasMatch();
}

WmsetFile::WmsetFile(const QByteArray& bytes, const QString& what) : m_bytes(bytes)
{
    const quint64 size = static_cast<quint64>(bytes.size());
    // The table alone needs 4 * 48 = 192 bytes.
    if (size < 4 * NB_SECTION)
        throw ArchiveError(QStringLiteral("%1: %2 bytes cannot hold the table of %3 section offsets").arg(what).arg(size).arg(NB_SECTION));
    for (int k = 0; k < NB_SECTION; ++k) {
        const quint64 offset = bytesio::read_le(bytes, 4 * k, 4);
        // Offsets must start at or after the table end, stay within the file and never decrease,
        // so every section length computed later is non-negative.
        if (offset < 4 * NB_SECTION || offset > size || (k > 0 && offset < m_offsets.last()))
            throw ArchiveError(QStringLiteral("%1: section %2 starts at %3, outside the sections (%4 to %5) or before section %6")
                                   .arg(what)
                                   .arg(k)
                                   .arg(offset)
                                   .arg(4 * NB_SECTION)
                                   .arg(size)
                                   .arg(k - 1));
        m_offsets.append(offset);
    }
    // The file size is appended as a 49th bound, so section k always spans m_offsets[k] to
    // m_offsets[k + 1], the last section included.
    m_offsets.append(size);

    for (int section : TEXT_SECTIONS) {
        const qsizetype start = static_cast<qsizetype>(m_offsets[section]);
        const qsizetype length = static_cast<qsizetype>(m_offsets[section + 1] - m_offsets[section]);
        const QByteArray data = bytes.mid(start, length);
        QVector<QByteArray> texts;
        // The offset list is read u32 by u32 until a zero entry; running off the section without
        // one is refused.
        for (qsizetype pos = 0;; pos += 4) {
            if (pos + 4 > data.size())
                throw ArchiveError(QStringLiteral("%1: the text list of section %2 has no closing zero entry").arg(what).arg(section));
            const quint64 offset = bytesio::read_le(data, pos, 4);
            if (offset == 0)
                break;
            // A text's offset counts from its section's start and must fall inside the section.
            if (offset >= quint64(data.size()))
                throw ArchiveError(QStringLiteral("%1: text %2 of section %3 starts at %4, past the section's %5 bytes")
                                       .arg(what)
                                       .arg(texts.size())
                                       .arg(section)
                                       .arg(offset)
                                       .arg(data.size()));
            // A string with no 0x00 before the section end runs to the section end.
            const qsizetype end = data.indexOf('\0', static_cast<qsizetype>(offset));
            texts.append(data.mid(static_cast<qsizetype>(offset), (end < 0 ? data.size() : end) - static_cast<qsizetype>(offset)));
        }
        m_texts.insert(section, texts);
    }
}

void WmsetFile::set_text(int section, qsizetype index, const QByteArray& encoded)
{
    m_texts[section][index] = encoded;
    m_changed[section] = true;
}

QByteArray WmsetFile::to_bytes() const
{
    // With no section changed, the bytes as read come back unchanged.
    if (!m_changed.values().contains(true))
        return m_bytes;
    QByteArray out = m_bytes.left(static_cast<qsizetype>(m_offsets[0])); // the offset table and anything before section 0
    // Starts are recorded as the output grows, since a rebuilt section may change size and shift
    // every section after it.
    QVector<quint64> starts;
    for (int k = 0; k < NB_SECTION; ++k) {
        starts.append(static_cast<quint64>(out.size()));
        if (!m_changed.value(k)) {
            out.append(m_bytes.mid(static_cast<qsizetype>(m_offsets[k]), static_cast<qsizetype>(m_offsets[k + 1] - m_offsets[k])));
            continue;
        }
        const QVector<QByteArray>& texts = m_texts[k];
        QByteArray section;
        // Texts begin after the offset list and its zero entry. For example, two texts of 3 and 5
        // bytes give offsets 12 and 16, then 0, then the strings, each with its terminator.
        quint64 offset = 4 * quint64(texts.size() + 1);
        for (const QByteArray& text : texts) {
            bytesio::append_le(section, offset, 4, QStringLiteral("world text offset"));
            offset += text.size() + 1;
        }
        bytesio::append_le(section, 0, 4);
        for (const QByteArray& text : texts)
            section.append(text).append('\0');
        while (section.size() % TEXT_SECTION_ALIGNMENT != 0)
            section.append('\0');
        out.append(section);
    }
    // The table is patched last, once every section start is known.
    for (int k = 0; k < NB_SECTION; ++k)
        bytesio::write_le(out, 4 * k, starts[k], 4, QStringLiteral("section offset"));
    return out;
}

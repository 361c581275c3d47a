/*
 * Parses a counted table of 2-byte text offsets followed by the texts, checking the table against
 * the bytes before SectionSizeAndOffsetAndText takes over the offsets and texts. The bytes after
 * the last text are split off as a tail. update_data_hex rebuilds through that inner section and
 * adds the tail back only when the tail holds a non-zero byte or the section was loaded from its
 * own file. parse and load_file build everything aside and set the members at the end, so a failed
 * read changes nothing.
 */
#include "sectionstring.h"

#include "atomicfile.h"
#include "bytesio.h"
#include "listff8text.h"
#include "quillaneerrors.h"

namespace {
constexpr int COUNT_SIZE = 2;
// Slots holding 0 or this value have no text and are left out of every check.
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;

QString describe(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("String section") : QStringLiteral("String section \"%1\"").arg(name);
}
} // namespace

SectionString::SectionString(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                             const QString& name)
    : Section(game_data, data_hex, id, own_offset, name)
{
    set_type(SectionType::MNGRP_STRING);
    parse(data_hex);
}

void SectionString::parse(const QByteArray& data_hex)
{
    const qint64 size = data_hex.size();
    QByteArray tail;
    qint64 last_text_start = -1;
    if (!data_hex.isEmpty()) {
        if (size < COUNT_SIZE)
            throw ValueError(QStringLiteral("%1 is %2 byte(s) long, too short for its count")
                                 .arg(describe(get_name()))
                                 .arg(size));
        const qint64 count = static_cast<qint64>(bytesio::read_le(data_hex, 0, COUNT_SIZE));
        // For example, a count of 5 gives table_end = 2 + 10 = 12, so no text may start before
        // byte 12.
        const qint64 table_end = COUNT_SIZE + 2 * count;
        if (table_end > size)
            throw ValueError(QStringLiteral("%1 counts %2 offsets, which need %3 bytes, but it holds only %4 bytes")
                                 .arg(describe(get_name()))
                                 .arg(count)
                                 .arg(table_end)
                                 .arg(size));
        qint64 previous = 0;
        qint64 last = -1;
        for (qint64 k = 0; k < count; ++k) {
            const qint64 offset = static_cast<qint64>(bytesio::read_le(data_hex, COUNT_SIZE + 2 * k, 2));
            if (offset == 0 || offset == NO_TEXT_OFFSET)
                continue;
            if (offset < table_end || offset >= size)
                throw ValueError(QStringLiteral("%1: offset %2 (slot %3) points %4 (texts lie between %5 and %6)")
                                     .arg(describe(get_name()))
                                     .arg(offset)
                                     .arg(k)
                                     .arg(offset < table_end ? QStringLiteral("into its offset table")
                                                             : QStringLiteral("past its end"))
                                     .arg(table_end)
                                     .arg(size));
            // Equal offsets pass, as with two slots pointing at one text; only a smaller offset
            // fails.
            if (offset < previous)
                throw ValueError(QStringLiteral("%1: offset %2 (slot %3) comes before the text of an earlier slot "
                                                "(%4); texts out of order cannot be rebuilt without losing some")
                                     .arg(describe(get_name()))
                                     .arg(offset)
                                     .arg(k)
                                     .arg(previous));
            previous = offset;
            last = offset;
        }
        last_text_start = last;
        // Without any text, everything after the table is tail.
        tail = last < 0 ? data_hex.mid(table_end)
                        : data_hex.mid(ListFF8Text::last_text_end(data_hex, last, ListFF8Text::first_byte_raw(get_name())));
    }
    auto inner = std::make_unique<SectionSizeAndOffsetAndText>(game_data(), data_hex, get_id(), get_own_offset(),
                                                               get_name(), COUNT_SIZE, 2, false);
    // A padded seed list pads its last text too: the padding read after it is that text's, not tail.
    const ListFF8Text& texts = inner->get_text_section();
    // stored is the byte count from the last text's start to the tail. With an alignment of 4 and
    // 5 stored bytes, the first (4 - 5 % 4) % 4 = 3 tail bytes are removed; with 8 stored bytes,
    // none are.
    if (texts.last_text_padded() && last_text_start >= 0) {
        const int align = texts.get_text_alignment();
        const qsizetype stored = data_hex.size() - tail.size() - last_text_start;
        tail.remove(0, qMin<qsizetype>((align - stored % align) % align, tail.size()));
    }
    // Members change only here, after every check and the inner parse succeeded.
    m_inner = std::move(inner);
    m_tail = tail;
}

void SectionString::load_file(const QString& file)
{
    const QByteArray bytes = read_whole_file(file);
    // The file is parsed into a temporary first, so a malformed file throws before this section
    // changes.
    SectionString loaded(game_data(), bytes, get_id(), get_own_offset(), get_name());
    m_inner = std::move(loaded.m_inner);
    m_tail = loaded.m_tail;
    // From now on the tail is always written back, zeros included, since no archive around the
    // file pads it.
    m_standalone = true;
    _set_data_hex(bytes);
}

void SectionString::save_file(const QString& file)
{
    write_file_atomically(file, update_data_hex());
}

const QByteArray& SectionString::update_data_hex()
{
    // Nothing was read, so nothing is written (not even a count of 0).
    if (m_inner->get_nb_offset() == 0 && m_inner->get_text_list().empty() && m_tail.isEmpty() && get_size() == 0)
        return get_data_hex();
    QByteArray bytes = m_inner->update_data_hex();
    // An all-zero tail is dropped because the archive writes that padding again. An empty tail
    // also has as many zero bytes as bytes, so it is dropped too.
    if (m_standalone || m_tail.count('\0') != m_tail.size())
        bytes += m_tail;
    set_bytes(bytes);
    return get_data_hex();
}

QString SectionString::to_string() const
{
    return QStringLiteral("SectionString(id: %1, name: \"%2\", own_offset: %3, size: %4)\n  %5")
        .arg(get_id())
        .arg(get_name())
        .arg(get_own_offset())
        .arg(get_size())
        .arg(m_inner->to_string());
}

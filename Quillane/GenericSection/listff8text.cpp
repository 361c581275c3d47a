#include "listff8text.h"

#include "quillaneerrors.h"

namespace {
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;
} // namespace

ListFF8Text::ListFF8Text(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                         const QString& name, Section* section_data_linked, int cursor_location_size)
    : Section(game_data, data_hex, id, own_offset, name), m_section_data_linked(section_data_linked),
      m_cursor_location_size(cursor_location_size)
{
    set_type(SectionType::FF8_TEXT);
}

void ListFF8Text::init_text(const QList<qint64>& offset_list)
{
    if (offset_list.isEmpty())
        return;
    m_text_list.clear();
    m_text_alignment = 1;
    const QByteArray& data = get_data_hex();
    // Stored lengths of the texts that end where the next one starts (the last ends at its
    // terminator, so it says nothing about padding).
    QList<QPair<FF8Text*, qint64>> bounded_spans;
    FF8Text* last_text = nullptr;
    qint64 last_start = 0;
    qint64 last_stored_end = -1; // just after its terminator; -1 when it has none
    m_last_text_padded = false;
    const qint64 block_size = data.size();
    for (qsizetype i = 0; i < offset_list.size(); ++i) {
        const qint64 start = offset_list[i];
        // A text ends where the next text with an offset starts (FF FF entries have none).
        qint64 end = -1;
        for (qsizetype j = i + 1; j < offset_list.size(); ++j)
            if (offset_list[j] != NO_TEXT_OFFSET) {
                end = offset_list[j];
                break;
            }
        const bool bounded = end >= 0;
        if (end < 0) {
            // The last text runs to its terminator; the scan starts after its first byte, so an
            // empty last text takes the bytes up to the next 0.
            end = block_size;
            if (start + 1 < block_size && start + 1 >= 0) {
                const qsizetype zero = data.indexOf('\0', start + 1);
                if (zero >= 0)
                    end = zero;
            }
        }
        const qint64 clipped_end = qMin(end, block_size);
        QByteArray text_hex;
        if (start >= 0 && start < block_size && clipped_end > start)
            text_hex = data.mid(start, clipped_end - start);
        FF8Text& text = add_text(text_hex);
        if (text.terminator_read_as_parameter())
            throw ValueError(QStringLiteral("Section %1 \"%2\": text %3 (\"%4\") ends in a code without its parameter "
                                            "byte; the terminator written after it would become that parameter, so "
                                            "the text cannot be written back as it is")
                                 .arg(get_id())
                                 .arg(get_name())
                                 .arg(i)
                                 .arg(text.get_str()));
        // An entry without text stays one: nothing could ever point at a text typed into it.
        if (start == NO_TEXT_OFFSET && text.get_str().isEmpty())
            text.set_fixed_empty(true);
        if (bounded && !text_hex.isEmpty())
            bounded_spans.append({&text, text_hex.size()});
        if (!bounded && !text_hex.isEmpty()) {
            last_text = &text;
            last_start = start;
            last_stored_end = end < block_size ? end + 1 : -1;
        }
    }
    if (!first_byte_raw(get_name()) || bounded_spans.isEmpty())
        return;
    constexpr int align = SEED_TEXT_ALIGNMENT;
    for (const auto& [text, span] : bounded_spans)
        if (span != (text->get_size() + align - 1) / align * align)
            return;
    m_text_alignment = align;
    // The last text ends at its terminator: it is padded only when the zeros after it are there to
    // read (a section may end right after it, or hold other bytes there).
    if (last_text && last_stored_end >= 0) {
        const qint64 padding = (align - (last_stored_end - last_start) % align) % align;
        m_last_text_padded = last_stored_end + padding <= block_size;
        for (qint64 k = last_stored_end; m_last_text_padded && k < last_stored_end + padding; ++k)
            m_last_text_padded = data[k] == '\0';
    }
    int own_offset = m_text_list.front()->get_own_offset();
    for (const auto& text : m_text_list) {
        if (text.get() != last_text || m_last_text_padded)
            text->set_alignment(align);
        text->set_own_offset(own_offset);
        own_offset += text->get_size();
    }
}

qsizetype ListFF8Text::last_text_end(const QByteArray& data, qsizetype start, bool first_byte_raw)
{
    const qsizetype zero = data.indexOf('\0', start + 1);
    if (zero < 0)
        return data.size();
    if (!first_byte_raw && zero == start + 1 && data[start] == '\0')
        return start + 1;
    return zero + 1;
}

FF8Text& ListFF8Text::add_text(const QByteArray& text_hex)
{
    int id = 0;
    int own_offset = 0;
    if (!m_text_list.empty()) {
        const FF8Text& previous = *m_text_list.back();
        id = previous.get_id() + 1;
        own_offset = previous.get_own_offset() + previous.get_size();
    }
    const bool first_hex_literal = first_byte_raw(get_name());
    m_text_list.push_back(
        std::make_unique<FF8Text>(game_data(), own_offset, text_hex, id, m_cursor_location_size, first_hex_literal));
    if (m_text_alignment > 1)
        m_text_list.back()->set_alignment(m_text_alignment);
    return *m_text_list.back();
}

QString ListFF8Text::get_text_from_id(int id_text) const
{
    if (id_text < 0 || id_text >= static_cast<int>(m_text_list.size()))
        throw IndexError(QStringLiteral("No text %1 in \"%2\" (%3 texts)")
                             .arg(id_text)
                             .arg(get_name())
                             .arg(m_text_list.size()));
    return m_text_list[id_text]->get_str();
}

const QByteArray& ListFF8Text::update_data_hex()
{
    QByteArray bytes;
    for (const auto& text : m_text_list)
        bytes.append(text->get_data_hex());
    set_bytes(bytes);
    return get_data_hex();
}

QString ListFF8Text::to_string() const
{
    QString out = QStringLiteral("ListFF8Text(id: %1, name: \"%2\", own_offset: %3, size: %4, texts: %5)")
                      .arg(get_id())
                      .arg(get_name())
                      .arg(get_own_offset())
                      .arg(get_size())
                      .arg(m_text_list.size());
    for (const auto& text : m_text_list)
        out += QStringLiteral("\n  ") + text->to_string();
    return out;
}

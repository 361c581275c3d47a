/*
 * Parses one tutorial text box entry: a fixed head holding ids and a stored length, a
 * zero-terminated title and a zero-terminated text held together in one ListFF8Text, then any
 * filler bytes. update_data_hex rebuilds the head and both texts. It keeps the ids as read and
 * recomputes the length from the texts. The filler is kept only for the enclosing section to
 * place.
 */
#include "textboxentry.h"

#include "bytesio.h"
#include "quillaneerrors.h"

namespace {

// A text always keeps its terminator here: without it the title and the text would run together.
QByteArray terminated(const FF8Text& text)
{
    return text.get_data_hex().isEmpty() ? QByteArray(1, '\0') : text.get_data_hex();
}

} // namespace

TextBoxEntry::TextBoxEntry(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                           const QString& name)
    : Section(game_data, data_hex, id, own_offset, name)
{
    set_type(SectionType::MNGRP_TEXTBOX);
    const QString where = QStringLiteral("Text box entry %1 (at %2 of \"%3\")").arg(id).arg(own_offset).arg(name);
    if (data_hex.size() < HEADER_SIZE)
        throw ValueError(QStringLiteral("%1 is %2 bytes long, shorter than its %3-byte head")
                             .arg(where)
                             .arg(data_hex.size())
                             .arg(HEADER_SIZE));
    m_ids = data_hex.left(3 * TEXT_BOX_ID_SIZE);
    const qint64 stored_length = static_cast<qint64>(bytesio::read_le(data_hex, 3 * TEXT_BOX_ID_SIZE, ENTRY_LENGTH));
    const QByteArray text_data = data_hex.mid(HEADER_SIZE);
    const qsizetype title_end = text_data.indexOf('\0');
    if (title_end < 0)
        throw ValueError(QStringLiteral("%1 has no zero byte: its title is not terminated").arg(where));
    const qsizetype text_end = text_data.indexOf('\0', title_end + 1);
    if (text_end < 0)
        throw ValueError(QStringLiteral("%1 has no zero byte after its title: its text is not terminated").arg(where));
    m_text_section = std::make_unique<ListFF8Text>(game_data, text_data.left(text_end + 1), id, HEADER_SIZE, name,
                                                   this, CURSOR_LOCATION_SIZE);
    // The title is the bytes before its terminator; the text runs from that terminator (which the
    // decoder drops) to its own.
    m_text_section->init_text({0, title_end});
    m_filler = text_data.mid(text_end + 1);
    const FF8TextList& texts = m_text_section->get_text_list();
    // m_length_delta records how far the stored length differs from what the texts give, so an
    // unedited entry writes its length back as read. For example, a stored 30 against a computed
    // 28 gives 2, and a text 5 bytes longer then writes 35.
    m_length_delta = stored_length - (HEADER_SIZE + terminated(*texts[0]).size() + terminated(*texts[1]).size() - 1);
}

const QByteArray& TextBoxEntry::update_data_hex()
{
    const FF8TextList& texts = m_text_section->get_text_list();
    const QByteArray title = terminated(*texts[0]);
    const QByteArray text = terminated(*texts[1]);
    const qint64 length = HEADER_SIZE + title.size() + text.size() - 1 + m_length_delta;
    // Checked before anything is written, so a length that does not fit the field leaves the
    // entry's bytes as they were.
    if (length < 0 || length > 0xFFFF)
        throw ValueError(QStringLiteral("Text box entry %1 of \"%2\" would be %3 bytes long, more than its "
                                        "length field can hold")
                             .arg(get_id())
                             .arg(get_name())
                             .arg(length + 1));
    // The text list is updated before the bytes are assembled; the filler is not part of these
    // bytes.
    m_text_section->update_data_hex();
    set_bytes(m_ids + bytesio::to_le(static_cast<uint64_t>(length), ENTRY_LENGTH) + title + text);
    return get_data_hex();
}

QString TextBoxEntry::to_string() const
{
    return QStringLiteral("TextBoxEntry(id: %1, own_offset: %2, size: %3)\n  %4")
        .arg(get_id())
        .arg(get_own_offset())
        .arg(get_size())
        .arg(m_text_section->to_string());
}

#include "ff8text.h"

#include "quillaneerrors.h"

const QStringList FF8Text::COMPRESSED_PAIRS{
    "{in}", "{e }", "{ne}", "{to}", "{re}", "{HP}", "{l }", "{ll}", "{GF}", "{nt}", "{il}", "{o }",
    "{ef}", "{on}", "{ w}", "{ r}", "{wi}", "{fi}", "{EC}", "{s }", "{ar}", "{FE}", "{ S}", "{ag}"};

FF8Text::FF8Text(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id,
                 int cursor_location_size, bool first_hex_literal)
    : Section(game_data, QByteArray(), id, own_offset), m_cursor_location_size(cursor_location_size),
      m_first_hex_literal(first_hex_literal)
{
    set_type(SectionType::FF8_TEXT);
    m_has_place = !data_hex.isEmpty();
    set_str(game_data.translate_hex_to_str(data_hex, false, first_hex_literal, cursor_location_size));
}

void FF8Text::set_str(const QString& text)
{
    if (m_fixed_empty && !text.isEmpty())
        throw ValueError(QStringLiteral("Text %1 is an entry without text in the file (its offset is FF FF): "
                                        "it cannot hold \"%2\"").arg(get_id()).arg(text));
    static const QString raw_zero = QStringLiteral("{x00}");
    QByteArray bytes = m_first_hex_literal && text.startsWith(raw_zero)
                           ? QByteArray(1, '\0') + game_data().translate_str_to_hex(text.mid(raw_zero.size()))
                           : game_data().translate_str_to_hex(text);
    if (!text.isEmpty())
        m_has_place = true;
    if (m_has_place)
        bytes.append('\0');
    m_text = text;
    set_bytes(bytes);
}

bool FF8Text::terminator_read_as_parameter() const
{
    const QByteArray& bytes = get_data_hex();
    const qsizetype n = bytes.size();
    auto byte_back = [&](qsizetype back) { return static_cast<uint8_t>(bytes[n - back]); };
    // Only a parameter code just before the terminator (or a 3-byte cursor location two bytes before
    // it) can take it; the decode settles whether it really does.
    const bool suspect = (n >= 2 && byte_back(2) >= 0x03 && byte_back(2) < 0x20) ||
                         (n >= 3 && m_cursor_location_size == 3 && byte_back(3) == 0x0B);
    return suspect && game_data().translate_hex_to_str(bytes, false, m_first_hex_literal, m_cursor_location_size) != m_text;
}

void FF8Text::set_has_place(bool has_place)
{
    m_has_place = has_place || !m_text.isEmpty();
    set_str(m_text);
}

void FF8Text::set_fixed_empty(bool fixed_empty)
{
    if (fixed_empty && !m_text.isEmpty())
        throw ValueError(QStringLiteral("Text %1 holds \"%2\" and cannot become an entry without text")
                             .arg(get_id()).arg(m_text));
    m_fixed_empty = fixed_empty;
    if (fixed_empty)
        set_has_place(false);
}

namespace {

// Replaces `bare` by `braced` only in the stretches of plain letters: placeholders ("{" up to the
// first "}") and backslash escapes are whole codes, and rewriting inside them ("{Rinoa}" holds "in",
// "{NewPage}" holds "ag") would break them.
QString replace_outside_codes(const QString& text, const QString& bare, const QString& braced)
{
    QString out;
    out.reserve(text.size() + 8);
    QString plain;
    auto flush = [&] {
        out += plain.replace(bare, braced);
        plain.clear();
    };
    qsizetype c = 0;
    const qsizetype n = text.size();
    while (c < n) {
        const QChar ch = text[c];
        if (ch == QLatin1Char('\\')) {
            flush();
            out += text.mid(c, 2);
            c += 2;
            continue;
        }
        if (ch == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), c + 1);
            if (close >= 0) {
                flush();
                out += text.mid(c, close - c + 1);
                c = close + 1;
                continue;
            }
        }
        plain += ch;
        ++c;
    }
    flush();
    return out;
}

} // namespace

void FF8Text::compress_str(int compressible)
{
    switch (compressible) {
    case 0: return;
    case 1: if (get_id() % 2 != 0) return; break;
    case 2: if (get_id() % 2 == 0) return; break;
    case 3: break;
    default:
        throw ValueError(QStringLiteral("Unknown compression choice %1 (0 to 3)").arg(compressible));
    }
    QString text = m_text;
    for (const QString& pair : COMPRESSED_PAIRS) {
        const QString bare = pair.mid(1, 2);
        if (text.contains(bare))
            text = replace_outside_codes(text, bare, pair);
    }
    if (text != m_text)
        set_str(text);
}

void FF8Text::uncompress_str()
{
    QString text = m_text;
    for (const QString& pair : COMPRESSED_PAIRS)
        text.replace(pair, pair.mid(1, 2));
    if (text != m_text)
        set_str(text);
}

QString FF8Text::to_string() const
{
    return QStringLiteral("FF8Text(id: %1, own_offset: %2, size: %3, text: \"%4\")")
        .arg(get_id()).arg(get_own_offset()).arg(get_size()).arg(m_text);
}

/*
 * Holds one game text as an editable string together with the bytes it encodes to, and keeps the
 * two in step. Every change of string, place, alignment or compression goes through set_str, which
 * encodes first and stores only if encoding succeeds. Encoding adds one terminator and zero
 * padding up to the alignment. An empty text without a place in the file gets no bytes at all.
 * Seed-test texts carry a raw leading answer byte written as {xHH}. Compression swaps letter pairs
 * for braced codes outside existing codes, and uncompression swaps them back.
 */
#include "ff8text.h"

#include "quillaneerrors.h"

// compress_str applies these in list order, each pair to the result of the one before.
const QStringList FF8Text::COMPRESSED_PAIRS{
    "{in}", "{e }", "{ne}", "{to}", "{re}", "{HP}", "{l }", "{ll}", "{GF}", "{nt}", "{il}", "{o }",
    "{ef}", "{on}", "{ w}", "{ r}", "{wi}", "{fi}", "{EC}", "{s }", "{ar}", "{FE}", "{ S}", "{ag}"};

FF8Text::FF8Text(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id,
                 int cursor_location_size, bool first_hex_literal)
    : Section(game_data, QByteArray(), id, own_offset), m_cursor_location_size(cursor_location_size),
      m_first_hex_literal(first_hex_literal)
{
    set_type(SectionType::FF8_TEXT);
    // This is set before set_str because encode reads it to decide whether an empty text keeps its
    // lone terminator.
    m_has_place = !data_hex.isEmpty();
    set_str(game_data.translate_hex_to_str(data_hex, false, first_hex_literal, cursor_location_size));
}

namespace {

// The answer byte a SeeD test text starts with, written {xHH}; -1 when the text does not start so.
int leading_raw_byte(const QString& text)
{
    // The text needs at least the five characters of {xHH}; for example, "{x01}Yes" gives 1.
    if (text.size() < 5 || text[0] != QLatin1Char('{') || text[1] != QLatin1Char('x') || text[4] != QLatin1Char('}'))
        return -1;
    auto digit = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= u'0' && u <= u'9' ? u - u'0' : u >= u'a' && u <= u'f' ? u - u'a' + 10
                                               : u >= u'A' && u <= u'F'   ? u - u'A' + 10
                                                                          : -1;
    };
    const int high = digit(text[2]);
    const int low = digit(text[3]);
    // For example, "{x1F}" gives 1*16+15 = 31; a character that is not a hex digit in either place
    // gives -1.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

} // namespace

QByteArray FF8Text::encode(const QString& text) const
{
    // The padding count is dropped; only set_str records it.
    int padding = 0;
    return encode(text, padding);
}

QByteArray FF8Text::encode(const QString& text, int& padding) const
{
    if (m_fixed_empty && !text.isEmpty())
        throw ValueError(QStringLiteral("Text %1 is an entry without text in the file (its offset is FF FF): "
                                        "it cannot hold \"%2\"")
                             .arg(get_id())
                             .arg(text));
    QByteArray bytes;
    if (m_first_hex_literal && !text.isEmpty()) {
        // The first byte is the answer, not text: any value, 00 included, and only as {xHH}, which
        // is how it reads back. A 00 anywhere else would still end the text.
        const int first = leading_raw_byte(text);
        if (first < 0)
            throw ValueError(QStringLiteral("\"%1\": a SeeD test text starts with its answer byte, written {x00}, "
                                            "{x01} ... (the expected choice, counted from 0: in the game's tests "
                                            "{x00} is yes and {x01} is no)")
                                 .arg(text));
        // mid(5) skips the {xHH} code. The answer byte is emitted directly, which is why 00 is
        // allowed there.
        bytes = QByteArray(1, static_cast<char>(first)) + game_data().translate_str_to_hex(text.mid(5));
    } else {
        bytes = game_data().translate_str_to_hex(text);
    }
    padding = 0;
    // An empty text without a place skips this step and stays at 0 bytes.
    if (m_has_place || !text.isEmpty()) {
        bytes.append('\0');
        // With alignment 4, an answer byte, 3 letters and the terminator make 5 bytes, so padding
        // is 3 and the text is stored as 8 bytes.
        if (m_alignment > 1 && bytes.size() % m_alignment != 0)
            padding = static_cast<int>(m_alignment - bytes.size() % m_alignment);
        bytes.append(QByteArray(padding, '\0'));
    }
    return bytes;
}

void FF8Text::set_str(const QString& text)
{
    int padding = 0;
    const QByteArray bytes = encode(text, padding);
    // set_str can only give a place, never take it away; only set_has_place and set_fixed_empty
    // drop it.
    if (!text.isEmpty())
        m_has_place = true;
    // The string, padding and bytes are stored only after encode has returned without throwing.
    m_text = text;
    m_padding = padding;
    set_bytes(bytes);
}

void FF8Text::set_alignment(int alignment)
{
    if (alignment < 1)
        throw ValueError(QStringLiteral("Text alignment %1 is not a positive number").arg(alignment));
    // Keeps the old alignment so that a re-encode that throws can restore it before rethrowing.
    const int previous = m_alignment;
    m_alignment = alignment;
    try {
        set_str(m_text);
    } catch (...) {
        m_alignment = previous;
        throw;
    }
}

bool FF8Text::terminator_read_as_parameter() const
{
    const QByteArray& bytes = get_data_hex();
    // n leaves out the padding, so the terminator is at n-1 and byte_back(2) is the byte just
    // before it. For example, bytes 41 42 05 00 give a suspect 0x05.
    const qsizetype n = bytes.size() - m_padding;
    auto byte_back = [&](qsizetype back) { return static_cast<uint8_t>(bytes[n - back]); };
    // Only a parameter code just before the terminator (or a 3-byte cursor location two bytes before
    // it) can take it; the decode settles whether it really does.
    const bool suspect = (n >= 2 && byte_back(2) >= 0x03 && byte_back(2) < 0x20) ||
                         (n >= 3 && m_cursor_location_size == 3 && byte_back(3) == 0x0B);
    // Decodes the bytes with their terminator. If the last code swallowed the 0 as its parameter,
    // the result differs from the stored text.
    return suspect && game_data().translate_hex_to_str(bytes.left(n), false, m_first_hex_literal, m_cursor_location_size) != m_text;
}

void FF8Text::set_has_place(bool has_place)
{
    // A non-empty text keeps its place whatever is asked.
    m_has_place = has_place || !m_text.isEmpty();
    // Re-encodes so that an empty text gains or loses its lone terminator.
    set_str(m_text);
}

void FF8Text::set_fixed_empty(bool fixed_empty)
{
    if (fixed_empty && !m_text.isEmpty())
        throw ValueError(QStringLiteral("Text %1 holds \"%2\" and cannot become an entry without text")
                             .arg(get_id())
                             .arg(m_text));
    m_fixed_empty = fixed_empty;
    // Dropping the place makes the already-empty text 0 bytes long.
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
        // The replacement touches only the plain stretch gathered since the last code.
        out += plain.replace(bare, braced);
        plain.clear();
    };
    qsizetype c = 0;
    const qsizetype n = text.size();
    while (c < n) {
        const QChar ch = text[c];
        if (ch == QLatin1Char('\\')) {
            flush();
            // A backslash and the character after it are copied as one unit; a backslash at the
            // very end copies just itself, and the loop then ends.
            out += text.mid(c, 2);
            c += 2;
            continue;
        }
        if (ch == QLatin1Char('{')) {
            const qsizetype close = text.indexOf(QLatin1Char('}'), c + 1);
            // A "{" with no "}" after it is kept as a plain letter.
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
    case 1:
        // Choice 1 compresses only even ids, and choice 2 only odd ids.
        if (get_id() % 2 != 0) return;
        break;
    case 2:
        if (get_id() % 2 == 0) return;
        break;
    case 3: break;
    default:
        throw ValueError(QStringLiteral("Unknown compression choice %1 (0 to 3)").arg(compressible));
    }
    QString text = m_text;
    for (const QString& pair : COMPRESSED_PAIRS) {
        // For example, "{in}" gives the bare pair "in".
        const QString bare = pair.mid(1, 2);
        if (text.contains(bare))
            text = replace_outside_codes(text, bare, pair);
    }
    // Re-encodes only when a pair was actually replaced.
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
        .arg(get_id())
        .arg(get_own_offset())
        .arg(get_size())
        .arg(m_text);
}

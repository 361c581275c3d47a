/*
 * Builds per-code pixel widths once, from a font width table and the game data's codec tables: for
 * characters, packed letter pairs, and the name and variable codes. measure then walks a text's
 * stored bytes and sums widths line by line, looking values up only. check turns those lines into
 * messages for lines and pages over the limits. With an empty table the check stays off, and
 * measure returns no lines. translator_tdw_from_archive finds sysfnt.tdw inside an archive to
 * supply the table.
 */
#include "translatorwidth.h"

#include "fsarchive.h"
#include "fsarchivefile.h"
#include "quillaneerrors.h"

#include <QFileInfo>
#include <QJsonArray>

namespace {

QStringList names_of(const GameData& game_data, const char* member)
{
    QStringList names;
    // A missing member or a non-array value gives an empty list; a non-string entry becomes an
    // empty name.
    for (const QJsonValue& value : game_data.sysfnt_data_json.value(QLatin1String(member)).toArray())
        names.append(value.toString());
    return names;
}

} // namespace

TranslatorWidthSettings TranslatorWidthSettings::defaults(const GameData& game_data)
{
    TranslatorWidthSettings settings;
    settings.character_names = names_of(game_data, "Characters");
    settings.gf_names = names_of(game_data, "GuardianForce");
    settings.location_names = names_of(game_data, "Locations");
    return settings;
}

TranslatorWidthCheck::TranslatorWidthCheck(const GameData& game_data, const FontWidthTable& table)
    : TranslatorWidthCheck(game_data, table, TranslatorWidthSettings::defaults(game_data))
{
}

TranslatorWidthCheck::TranslatorWidthCheck(const GameData& game_data, const FontWidthTable& table,
                                           const TranslatorWidthSettings& settings)
    : m_on(!table.is_empty()), m_settings(settings)
{
    if (!m_on)
        return;
    // A string as the table spells it: each character's code (a character the font lacks counts 0).
    auto spelled = [&](const QString& text) {
        int width = 0;
        for (const QChar ch : text) {
            try {
                const QByteArray code = game_data.translate_str_to_hex(QString(ch));
                for (const char byte : code)
                    width += table.width(quint8(byte));
            } catch (const ValueError&) {
            }
        }
        return width;
    };
    const QStringList& glyphs = game_data.translate_hex_to_str_table;
    for (int code = FontWidthTable::FIRST_CODE; code < 256; ++code) {
        const QString glyph = code < glyphs.size() ? glyphs[code] : QString();
        // A packed pair is a four-character glyph such as "{in}" listed in
        // FF8Text::COMPRESSED_PAIRS, and it gets the spelled width of its two inner letters. Codes
        // past the glyph list get an empty glyph and use table.width; codes below FIRST_CODE stay
        // 0.
        const bool pair = glyph.size() == 4 && glyph.startsWith(QLatin1Char('{')) && glyph.endsWith(QLatin1Char('}')) &&
                          FF8Text::COMPRESSED_PAIRS.contains(glyph);
        m_code_width[code] = pair ? spelled(glyph.mid(1, 2)) : table.width(code);
    }
    // The first 11 names go to parameters 0x30 to 0x3A, and the next three to 0x40, 0x50 and 0x60:
    // k = 12 gives 0x40 + 0x10 = 0x50. Names after the fourteenth are ignored, and unassigned
    // parameters stay 0.
    for (int k = 0; k < settings.character_names.size() && k < 14; ++k)
        m_character_width[k < 11 ? 0x30 + k : 0x40 + 0x10 * (k - 11)] = spelled(settings.character_names[k]);
    for (int k = 0; k < settings.gf_names.size() && 0x60 + k < 256; ++k)
        m_gf_width[0x60 + k] = spelled(settings.gf_names[k]);
    for (int k = 0; k < settings.location_names.size() && 0x20 + k < 256; ++k)
        m_location_width[0x20 + k] = spelled(settings.location_names[k]);
    // Each variable format is that many "0" digits; parameters outside the three eight-wide ranges
    // stay 0.
    const int digit = spelled(QStringLiteral("0"));
    for (int k = 0; k < 8; ++k) {
        m_variable_width[0x20 + k] = translatorwidth::VAR_DIGITS_20 * digit;
        m_variable_width[0x30 + k] = translatorwidth::VAR_DIGITS_30 * digit;
        m_variable_width[0x40 + k] = translatorwidth::VAR_DIGITS_40 * digit;
    }
}

QString TranslatorWidthCheck::off_text()
{
    return QStringLiteral("Width check off: no sysfnt.tdw chosen");
}

QList<TranslatorLineWidth> TranslatorWidthCheck::measure(const QByteArray& bytes, int cursor_location_size,
                                                         bool first_hex_literal) const
{
    QList<TranslatorLineWidth> lines;
    if (!m_on)
        return lines;
    const auto* data = reinterpret_cast<const quint8*>(bytes.constData());
    const qsizetype n = bytes.size();
    TranslatorLineWidth line;
    // A leading hex literal byte is skipped, so measuring starts at the second byte.
    qsizetype i = first_hex_literal && n > 0 ? 1 : 0;
    while (i < n) {
        const quint8 v = data[i];
        // 0x00 ends the text; bytes after it are not measured.
        if (v == 0x00)
            break;
        if (v >= 0x20) {
            line.width += m_code_width[v];
            ++i;
            continue;
        }
        if (v == 0x01 || v == 0x02) {
            lines.append(line);
            line = {v == 0x01 ? line.page + 1 : line.page, v == 0x01 ? 1 : line.line + 1, 0, false};
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // a code without its parameter: nothing the game would draw
        const quint8 parameter = data[i + 1];
        switch (v) {
        case 0x03: line.width += m_character_width[parameter]; break;
        case 0x04: line.width += m_variable_width[parameter]; break;
        case 0x05: line.width += translatorwidth::ICON_WIDTH; break;
        case 0x0B: line.choice = true; break;
        case 0x0C: line.width += m_gf_width[parameter]; break;
        case 0x0E: line.width += m_location_width[parameter]; break;
        default: break;
        }
        // Each other control code below 0x20 takes one parameter byte; 0x0B takes two when the
        // cursor location size is 3.
        i += (v == 0x0B && cursor_location_size == 3) ? 3 : 2;
    }
    // The line in progress is always appended, so empty bytes still give one line of width 0.
    lines.append(line);
    return lines;
}

QList<TranslatorLineWidth> TranslatorWidthCheck::measure(const FF8Text& text) const
{
    return measure(text.get_data_hex(), text.get_cursor_location_size(), text.is_first_hex_literal());
}

TranslatorWidthResult TranslatorWidthCheck::check(const QByteArray& bytes, int cursor_location_size,
                                                  bool first_hex_literal) const
{
    TranslatorWidthResult result;
    result.lines = measure(bytes, cursor_location_size, first_hex_literal);
    if (result.lines.isEmpty())
        return result;
    const bool pages = result.lines.last().page > 1;
    const bool several_lines = result.lines.size() > 1;
    for (qsizetype k = 0; k < result.lines.size(); ++k) {
        const TranslatorLineWidth& line = result.lines[k];
        const int max = line.choice ? m_settings.choice_line_max : m_settings.plain_line_max;
        if (line.width > max) {
            QString where;
            if (pages)
                where = QStringLiteral("page %1, line %2").arg(line.page).arg(line.line);
            else if (several_lines)
                where = QStringLiteral("line %1").arg(line.line);
            if (line.choice)
                where += where.isEmpty() ? QStringLiteral("choice line") : QStringLiteral(" (choice)");
            result.problems.append((where.isEmpty() ? QString() : where + QStringLiteral(": ")) +
                                   QStringLiteral("%1 px of %2").arg(line.width).arg(max));
        }
        // A page's line count is the number of its last line, so each page is checked once, at its
        // last line.
        const bool page_ends = k + 1 == result.lines.size() || result.lines[k + 1].page != line.page;
        if (page_ends && line.line > m_settings.page_lines_max)
            result.problems.append((pages ? QStringLiteral("page %1: ").arg(line.page) : QString()) +
                                   QStringLiteral("%1 lines of %2").arg(line.line).arg(m_settings.page_lines_max));
    }
    return result;
}

TranslatorWidthResult TranslatorWidthCheck::check(const FF8Text& text) const
{
    return check(text.get_data_hex(), text.get_cursor_location_size(), text.is_first_hex_literal());
}

FontWidthTable translator_tdw_from_archive(const QString& fs_path)
{
    const QString name = QFileInfo(fs_path).fileName();
    const FsArchive archive(read_fs_triple(fs_path), name);
    for (qsizetype k = 0; k < archive.entries().size(); ++k) {
        QString path = archive.entries()[k].path;
        // Backslashes become slashes so that the last segment is the file name; the first matching
        // entry in archive order wins.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.section(QLatin1Char('/'), -1).compare(QLatin1String("sysfnt.tdw"), Qt::CaseInsensitive) == 0)
            return FontWidthTable::from_bytes(archive.read(int(k)), name + QStringLiteral(": sysfnt.tdw"));
    }
    throw LookupError(QStringLiteral("%1 holds no sysfnt.tdw").arg(name));
}

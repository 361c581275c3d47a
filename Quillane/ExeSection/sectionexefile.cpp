/*
 * Turns a game executable into eight consecutive Section objects, four of them parsed text tables,
 * at positions from exe.json shifted for the language that the executable's language byte names.
 * The constructor loads the JSON stores when they are missing. detect_lang then sets m_lang,
 * read_positions turns exe.json into absolute positions for that language, and build_sections cuts
 * the file, checks each table and stores the sections in SectionId order, which the typed getters
 * rely on. produce_msd rebuilds one text section and lays its texts out as a .msd file; the
 * executable's own bytes are never rewritten.
 */
#include "sectionexefile.h"

#include "bytesio.h"
#include "offsettablecheck.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

QString hex_pos(qint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper();
}

// Reads group.key of exe.json as a number truncated to a whole value; a missing group or key is a
// LookupError, and any value that is not a number is a ValueError.
qint64 exe_value(const QJsonObject& exe, const QString& group, const QString& key)
{
    const QJsonValue group_value = exe.value(group);
    if (!group_value.isObject())
        throw LookupError(QStringLiteral("Missing group '%1' in exe.json").arg(group));
    const QJsonValue value = group_value.toObject().value(key);
    if (value.isUndefined())
        throw LookupError(QStringLiteral("Missing key '%1' in group '%2' of exe.json").arg(key, group));
    if (!value.isDouble())
        throw ValueError(QStringLiteral("exe.json %1.%2 must hold a hexadecimal string").arg(group, key));
    return static_cast<qint64>(value.toDouble());
}

// The key suffix of each language's shift ("fr_offset", "card_misc_text_fr_offset" ...).
QString lang_key(LangType lang)
{
    switch (lang) {
    case LangType::FRENCH: return QStringLiteral("fr");
    case LangType::ITALIAN: return QStringLiteral("it");
    case LangType::GERMAN: return QStringLiteral("de");
    case LangType::SPANISH: return QStringLiteral("es");
    case LangType::ENGLISH: break;
    }
    // English has no suffix: shift_of returns before using it, and lang_code names English itself.
    return QString();
}

qint64 shift_of(const QJsonObject& exe, const QString& group, const QString& prefix, LangType lang)
{
    // English positions are the bases of exe.json, so each other language adds a shift read from
    // prefix + code + "_offset", for example "card_misc_text_fr_offset" for French.
    if (lang == LangType::ENGLISH)
        return 0;
    return exe_value(exe, group, prefix + lang_key(lang) + QStringLiteral("_offset"));
}

QString msd_type_name(MsdType type)
{
    switch (type) {
    case MsdType::CARD_NAME: return QStringLiteral("CARD_NAME");
    case MsdType::SCAN_TEXT: return QStringLiteral("SCAN_TEXT");
    case MsdType::CARD_TEXT: return QStringLiteral("CARD_TEXT");
    case MsdType::DRAW_POINT: return QStringLiteral("DRAW_POINT");
    }
    // A value outside the enum prints as its number, so the log still identifies it.
    return QString::number(static_cast<int>(type));
}

// Bytes [from, to) of the file, clipped to it (empty when the range starts past the end).
QByteArray cut(const QByteArray& data, qint64 from, qint64 to)
{
    from = qBound<qint64>(0, from, data.size());
    // For a 100-byte file, cut(data, 90, 120) gives 10 bytes, and cut(data, 120, 130) gives none,
    // because `from` is clamped to 100 and `to` to at least `from`.
    to = qBound<qint64>(from, to, data.size());
    return data.mid(from, to - from);
}

} // namespace

// Absolute file positions of the tables for the detected language, the card menu's size in bytes,
// and the entry counts of the draw and scan tables, which come from exe.json rather than from the
// file.
struct SectionExeFile::Positions {
    qint64 draw_text_start = 0;
    int draw_nb_offset = 0;
    qint64 card_menu_start = 0;
    qint64 card_menu_size = 0;
    qint64 card_text_start = 0;
    qint64 card_game_start = 0;
    qint64 card_name_start = 0;
    qint64 scan_start = 0;
    int scan_nb_offset = 0;
};

SectionExeFile::SectionExeFile(GameData& game_data, const QByteArray& data_hex)
    : Section(game_data, data_hex, 0, 0, QStringLiteral(".Exe"))
{
    if (game_data.exe_data_json.isEmpty())
        game_data.load_exe_data();
    if (!game_data.card_data_json)
        game_data.load_card_data();
    // Language comes first because read_positions picks its per-language shifts from m_lang.
    detect_lang();
    build_sections(read_positions());
}

QString SectionExeFile::lang_code(LangType lang)
{
    return lang == LangType::ENGLISH ? QStringLiteral("en") : lang_key(lang);
}

void SectionExeFile::detect_lang()
{
    const QJsonObject& exe = game_data().exe_data_json;
    const QJsonObject lang = exe.value(QStringLiteral("lang")).toObject();
    const qint64 position = exe_value(exe, QStringLiteral("lang"), QStringLiteral("offset"));
    const QByteArray& data = get_data_hex();
    // Checked before indexing, so a short or unrelated file fails with a message instead of
    // reading out of range.
    if (position < 0 || position >= data.size())
        throw ValueError(QStringLiteral("The file is too short (%1 bytes) to hold the language byte at %2: "
                                        "it is not a game executable")
                             .arg(data.size())
                             .arg(hex_pos(position)));
    // Read as unsigned (0 to 255) so that it compares with the JSON values as a plain number.
    const int byte = static_cast<quint8>(data[position]);
    static const std::pair<const char*, LangType> values[] = {
        {"english_value", LangType::ENGLISH},
        {"french_value", LangType::FRENCH},
        {"german_value", LangType::GERMAN},
        {"spanish_value", LangType::SPANISH},
        {"italian_value", LangType::ITALIAN},
    };
    // These defaults remain when no value matches: English positions are used and m_lang_detected
    // stays false.
    m_lang = LangType::ENGLISH;
    m_lang_detected = false;
    // The first match wins, so if exe.json gives two languages the same value, the earlier one in
    // this table is chosen.
    for (const auto& [key, lang_type] : values) {
        const QJsonValue value = lang.value(QLatin1String(key));
        if (value.isDouble() && static_cast<qint64>(value.toDouble()) == byte) {
            m_lang = lang_type;
            m_lang_detected = true;
            break;
        }
    }
    if (!m_lang_detected)
        quillane_log(QStringLiteral("Unexpected language, value: %1").arg(byte));
    const QJsonArray confirmed = exe.value(QStringLiteral("confirmed_languages")).toArray();
    // Confirmation needs both a match and the language's code in confirmed_languages; an unknown
    // byte is never confirmed even though English is assumed.
    m_lang_confirmed = m_lang_detected && confirmed.contains(QJsonValue(lang_code(m_lang)));
}

SectionExeFile::Positions SectionExeFile::read_positions() const
{
    const QJsonObject& exe = game_data().exe_data_json;
    const QString card = QStringLiteral("card_data_offset"), scan = QStringLiteral("scan_data_offset"),
                  draw = QStringLiteral("draw_text_offset");
    // Only the scan and draw groups are checked; their sections are built with OFFSET_SIZE, so a
    // different width in exe.json is refused rather than misread.
    for (const QString& group : {scan, draw})
        if (exe_value(exe, group, QStringLiteral("offset_size")) != OFFSET_SIZE)
            throw ValueError(QStringLiteral("exe.json %1.offset_size must be 2").arg(group));
    // card_shift moves the card menu, game data and name section together, while the misc text has
    // a shift of its own.
    const qint64 card_shift = shift_of(exe, card, QString(), m_lang);
    const qint64 card_text_shift = shift_of(exe, card, QStringLiteral("card_misc_text_"), m_lang);
    const qsizetype nb_card = game_data().card_data_json->value(QStringLiteral("card_info")).toArray().size();

    Positions positions;
    positions.draw_text_start = exe_value(exe, draw, QStringLiteral("eng_section_start")) + shift_of(exe, draw, QString(), m_lang);
    positions.draw_nb_offset = static_cast<int>(exe_value(exe, draw, QStringLiteral("nb_offset")));
    positions.card_menu_start = exe_value(exe, card, QStringLiteral("eng_menu")) + card_shift;
    // The card menu holds one record per entry of card_info: for example, 110 cards of 8 bytes
    // give 880 bytes.
    positions.card_menu_size = nb_card * exe_value(exe, card, QStringLiteral("card_data_size"));
    positions.card_text_start = exe_value(exe, card, QStringLiteral("eng_card_misc_text_start")) + card_text_shift;
    positions.card_game_start = exe_value(exe, card, QStringLiteral("eng_game_data")) + card_shift;
    positions.card_name_start = exe_value(exe, card, QStringLiteral("eng_name_section_start")) + card_shift;
    positions.scan_start = exe_value(exe, scan, QStringLiteral("eng_section_start")) + shift_of(exe, scan, QString(), m_lang);
    positions.scan_nb_offset = static_cast<int>(exe_value(exe, scan, QStringLiteral("nb_offset")));
    return positions;
}

void SectionExeFile::build_sections(const Positions& p)
{
    const QByteArray& data = get_data_hex();
    const qint64 end = data.size();
    // A table that the positions put past the end of the file gives an empty section, so that an
    // executable of another build still opens and shows what it has.
    auto table_bytes = [&](qint64 start, qint64 stop, const QString& name) {
        if (start >= end || start < 0) {
            quillane_log(QStringLiteral("%1: position %2 lies past the end of the file (%3 bytes), no texts read")
                             .arg(name, hex_pos(start))
                             .arg(end));
            return QByteArray();
        }
        return cut(data, start, stop);
    };

    std::vector<std::unique_ptr<Section>> sections;
    // Sections are pushed in SectionId order, so each index equals its id. The first section
    // covers everything before the draw table.
    sections.push_back(std::make_unique<Section>(game_data(), cut(data, 0, p.draw_text_start), IGNORED_START_DATA, 0,
                                                 QStringLiteral("Ignored start data")));

    const QString draw_name = QStringLiteral("Draw text");
    // The draw, card name and scan tables have no stop position and take every byte from their
    // start to the end of the file; the card misc text stops at the card game data.
    const QByteArray draw_bytes = table_bytes(p.draw_text_start, end, draw_name);
    // An empty table skips the check but still becomes a section, which keeps the index order
    // intact.
    if (!draw_bytes.isEmpty())
        check_offset_table(draw_bytes, p.draw_nb_offset, 0, false, draw_name, p.draw_text_start);
    auto draw = std::make_unique<SectionOffsetAndText>(game_data(), draw_bytes, DRAW_TEXT,
                                                       static_cast<int>(p.draw_text_start), draw_name, OFFSET_SIZE,
                                                       p.draw_nb_offset, false, 0, false);
    draw->update_data_hex();
    sections.push_back(std::move(draw));

    const qint64 card_menu_end = p.card_menu_start + p.card_menu_size;
    sections.push_back(std::make_unique<Section>(game_data(), cut(data, p.card_menu_start, card_menu_end),
                                                 CARD_MENU_DATA, static_cast<int>(p.card_menu_start),
                                                 QStringLiteral("Card menu data")));
    // If the card text starts before the menu ends, cut clamps the range and this section comes
    // out empty rather than overlapping.
    sections.push_back(std::make_unique<Section>(game_data(), cut(data, card_menu_end, p.card_text_start), IGNORED_DATA,
                                                 static_cast<int>(card_menu_end), QStringLiteral("Ignored data")));

    const QString card_text_name = QStringLiteral("Card misc text data");
    const QByteArray card_text_bytes = table_bytes(p.card_text_start, p.card_game_start, card_text_name);
    if (!card_text_bytes.isEmpty())
        check_offset_table(card_text_bytes, static_cast<int>(bytesio::read_le(card_text_bytes, 0, OFFSET_SIZE)), OFFSET_SIZE,
                           false, card_text_name, p.card_text_start);
    auto card_text = std::make_unique<SectionSizeAndOffsetAndText>(
        game_data(), card_text_bytes, CARD_MISC_TEXT, static_cast<int>(p.card_text_start), card_text_name, 2,
        OFFSET_SIZE, false);
    card_text->update_data_hex();
    sections.push_back(std::move(card_text));

    sections.push_back(std::make_unique<Section>(game_data(), cut(data, p.card_game_start, p.card_name_start),
                                                 CARD_GAME_DATA, static_cast<int>(p.card_game_start),
                                                 QStringLiteral("Card game data")));

    const QString card_name_name = QStringLiteral("Card name");
    const QByteArray card_name_bytes = table_bytes(p.card_name_start, end, card_name_name);
    if (!card_name_bytes.isEmpty())
        check_offset_table(card_name_bytes, static_cast<int>(bytesio::read_le(card_name_bytes, 0, OFFSET_SIZE)), OFFSET_SIZE,
                           false, card_name_name, p.card_name_start);
    auto card_name = std::make_unique<SectionSizeAndOffsetAndText>(
        game_data(), card_name_bytes, CARD_NAME, static_cast<int>(p.card_name_start), card_name_name, 2, OFFSET_SIZE,
        false);
    card_name->update_data_hex();
    sections.push_back(std::move(card_name));

    const QString scan_name = QStringLiteral("Scan text");
    const QByteArray scan_bytes = table_bytes(p.scan_start, end, scan_name);
    if (!scan_bytes.isEmpty())
        check_offset_table(scan_bytes, p.scan_nb_offset, 0, true, scan_name, p.scan_start);
    auto scan = std::make_unique<SectionOffsetAndText>(game_data(), scan_bytes, SCAN_TEXT,
                                                       static_cast<int>(p.scan_start), scan_name, OFFSET_SIZE,
                                                       p.scan_nb_offset, false, 0, true);
    scan->update_data_hex();
    sections.push_back(std::move(scan));

    // Assigned only after every section is built and checked, so a throw leaves no partial list
    // behind.
    m_section_list = std::move(sections);
}

SectionOffsetAndText& SectionExeFile::get_section_draw_text()
{
    // The cast relies on build_sections having pushed a SectionOffsetAndText at index DRAW_TEXT.
    return static_cast<SectionOffsetAndText&>(*m_section_list[DRAW_TEXT]);
}

SectionSizeAndOffsetAndText& SectionExeFile::get_section_card_misc_text()
{
    return static_cast<SectionSizeAndOffsetAndText&>(*m_section_list[CARD_MISC_TEXT]);
}

SectionSizeAndOffsetAndText& SectionExeFile::get_section_card_name()
{
    return static_cast<SectionSizeAndOffsetAndText&>(*m_section_list[CARD_NAME]);
}

SectionOffsetAndText& SectionExeFile::get_section_scan_text()
{
    return static_cast<SectionOffsetAndText&>(*m_section_list[SCAN_TEXT]);
}

const QByteArray& SectionExeFile::update_data_hex()
{
    // Only the sections change; get_data_hex still returns the executable as it was read.
    for (const auto& section : m_section_list)
        section->update_data_hex();
    return get_data_hex();
}

QByteArray SectionExeFile::produce_msd(MsdType msd_type)
{
    Section* section = nullptr;
    const SectionData* offsets = nullptr;
    const ListFF8Text* texts = nullptr;
    // A generic lambda, so both SectionOffsetAndText and SectionSizeAndOffsetAndText can supply
    // their offset and text parts.
    auto pick = [&](auto& chosen) {
        section = &chosen;
        offsets = &chosen.get_offset_section();
        texts = &chosen.get_text_section();
    };
    switch (msd_type) {
    case MsdType::SCAN_TEXT: pick(get_section_scan_text()); break;
    case MsdType::CARD_TEXT: pick(get_section_card_misc_text()); break;
    case MsdType::DRAW_POINT: pick(get_section_draw_text()); break;
    case MsdType::CARD_NAME: pick(get_section_card_name()); break;
    default:
        quillane_log(QStringLiteral("Unknown msd type"));
        // An unknown type is logged and falls back to the card names, so a file is still produced.
        pick(get_section_card_name());
        break;
    }
    // Rebuilt before reading, so the offsets and texts below reflect the current edits.
    section->update_data_hex();

    const FF8TextList& text_list = texts->get_text_list();
    const qsizetype nb_entry = offsets->get_all_offset().size();
    // A mismatch is only logged; the .msd header is built from the text list, with one entry per
    // text.
    if (nb_entry != qsizetype(text_list.size()))
        quillane_log(QStringLiteral("Unexpected diff size between offset list (size:%1) and text list (size:%2) for "
                                    "msd type: %3")
                         .arg(nb_entry)
                         .arg(text_list.size())
                         .arg(msd_type_name(msd_type)));

    // Text k starts after the header and the texts before it. Once the section is rebuilt, every
    // table entry with a text equals the first such entry plus the sizes of the texts before it, so
    // this is the table's own order without depending on what its first entry holds. An empty text
    // still gets its terminator: the loader reads each text up to its 0, and two equal entries
    // would hand it the next text instead.
    const QByteArray terminator(1, '\0');
    QByteArray header, body;
    // Three texts of 3, 0 and 5 bytes give a 12-byte header with offsets 12, 15 and 16, then a
    // 9-byte body of 3 + 1 + 5 bytes, the empty text becoming a single 0 byte.
    const qint64 header_size = 4 * qint64(text_list.size());
    for (const auto& text : text_list) {
        bytesio::append_le(header, static_cast<uint64_t>(header_size + body.size()), 4, QStringLiteral("msd offset"));
        body += text->get_size() > 0 ? text->get_data_hex() : terminator;
    }
    return header + body;
}

QString SectionExeFile::to_string() const
{
    // One line for the file, then one indented line per section in id order.
    QString out = QStringLiteral("SectionExeFile(lang: %1, size: %2)").arg(lang_code(m_lang)).arg(get_size());
    for (const auto& section : m_section_list)
        out += QStringLiteral("\n  ") + section->to_string();
    return out;
}

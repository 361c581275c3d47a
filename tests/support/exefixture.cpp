/*
 * Builds a synthetic game executable from the offsets held in an exe.json object. standard() fills
 * the draw, card misc, card name and scan texts encoded through GameData. The *_start methods
 * place each table at its English start plus the chosen language's shift. bytes() lays all tables
 * over a buffer of filler, rejecting tables that overflow their room or overlap, and then sets the
 * language byte. Free helpers rewrite exe.json's French shifts, split an msd file into its header
 * offsets and texts, and copy the Quillane folder with a replacement exe.json.
 */
#include "exefixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <stdexcept>

namespace testsupport {

namespace {

// Reads group.key as a JSON number and throws when it is missing or not numeric, so a fixture with
// a broken exe.json fails loudly instead of placing tables at zero.
qint64 number(const QJsonObject& exe, const char* group, const QString& key)
{
    const QJsonValue value = exe.value(QLatin1String(group)).toObject().value(key);
    if (!value.isDouble())
        throw std::runtime_error(std::string("exe fixture: no number ") + group + "." + key.toStdString());
    return static_cast<qint64>(value.toDouble());
}

// English has no suffix; shift returns before asking for one.
QString lang_suffix(LangType lang)
{
    switch (lang) {
    case LangType::FRENCH: return QStringLiteral("fr");
    case LangType::ITALIAN: return QStringLiteral("it");
    case LangType::GERMAN: return QStringLiteral("de");
    case LangType::SPANISH: return QStringLiteral("es");
    case LangType::ENGLISH: break;
    }
    return QString();
}

const char* lang_value_key(LangType lang)
{
    switch (lang) {
    case LangType::FRENCH: return "french_value";
    case LangType::ITALIAN: return "italian_value";
    case LangType::GERMAN: return "german_value";
    case LangType::SPANISH: return "spanish_value";
    case LangType::ENGLISH: break;
    }
    return "english_value";
}

// Little-endian, keeping only the low 16 bits of the value.
void put16(QByteArray& out, qint64 value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// A table of offsets followed by the texts; `origin` is where the offsets count from, relative to
// the table start (negative for a preceding count); entries listed as no text hold 0.
QByteArray table_and_texts(const QList<QByteArray>& texts, const QList<int>& text_of_entry, qint64 origin)
{
    // Offsets count from the table start minus origin. For example, two entries and texts of 3
    // bytes each with origin -2 give 4+0+2 = 6 and 4+3+2 = 9, so they are counted from the count
    // word before the table.
    const qint64 table_size = 2 * text_of_entry.size();
    QByteArray table, block;
    for (const int text : text_of_entry) {
        if (text < 0) {
            put16(table, 0);
            continue;
        }
        put16(table, table_size + block.size() - origin);
        block += texts.value(text);
    }
    return table + block;
}

// Texts "prefix0", "prefix1" and so on, each ending in a zero byte.
QList<QByteArray> plain(const GameData& game_data, const QString& prefix, int count)
{
    QList<QByteArray> out;
    for (int k = 0; k < count; ++k)
        out.append(game_data.translate_str_to_hex(prefix + QString::number(k)) + QByteArray(1, '\0'));
    return out;
}

} // namespace

// Half of nb_offset draw texts are made because bytes() gives a text only to the even entries.
ExeFixture ExeFixture::standard(const GameData& game_data, const QJsonObject& exe_data, LangType lang)
{
    ExeFixture fixture;
    fixture.exe_data = exe_data;
    fixture.lang = lang;
    fixture.draw_texts = plain(game_data, QStringLiteral("Draw "),
                               static_cast<int>(number(exe_data, "draw_text_offset", QStringLiteral("nb_offset")) / 2));
    fixture.card_misc_texts = plain(game_data, QStringLiteral("Card text "), 4);
    fixture.card_names = plain(game_data, QStringLiteral("Card "), 110);
    fixture.scan_texts = plain(game_data, QStringLiteral("Scan "),
                               static_cast<int>(number(exe_data, "scan_data_offset", QStringLiteral("nb_offset"))));
    return fixture;
}

// For French with prefix card_misc_text_, this reads card_data_offset.card_misc_text_fr_offset.
qint64 ExeFixture::shift(const QString& group, const QString& prefix) const
{
    if (lang == LangType::ENGLISH)
        return 0;
    return number(exe_data, group.toLatin1().constData(), prefix + lang_suffix(lang) + QStringLiteral("_offset"));
}

qint64 ExeFixture::draw_text_start() const
{
    return number(exe_data, "draw_text_offset", QStringLiteral("eng_section_start")) + shift(QStringLiteral("draw_text_offset"));
}

qint64 ExeFixture::card_text_start() const
{
    return number(exe_data, "card_data_offset", QStringLiteral("eng_card_misc_text_start")) +
           shift(QStringLiteral("card_data_offset"), QStringLiteral("card_misc_text_"));
}

qint64 ExeFixture::card_game_start() const
{
    return number(exe_data, "card_data_offset", QStringLiteral("eng_game_data")) + shift(QStringLiteral("card_data_offset"));
}

qint64 ExeFixture::card_name_start() const
{
    return number(exe_data, "card_data_offset", QStringLiteral("eng_name_section_start")) +
           shift(QStringLiteral("card_data_offset"));
}

qint64 ExeFixture::scan_start() const
{
    return number(exe_data, "scan_data_offset", QStringLiteral("eng_section_start")) + shift(QStringLiteral("scan_data_offset"));
}

QByteArray ExeFixture::bytes() const
{
    // Even entries take text entry/2 while texts remain; odd entries and any beyond the texts hold
    // offset 0.
    const int draw_entries = static_cast<int>(number(exe_data, "draw_text_offset", QStringLiteral("nb_offset")));
    QList<int> draw_layout;
    for (int entry = 0; entry < draw_entries; ++entry)
        draw_layout.append(entry % 2 == 0 && entry / 2 < draw_texts.size() ? entry / 2 : -1);
    QList<int> misc_layout, name_layout, scan_layout;
    for (int k = 0; k < card_misc_texts.size(); ++k)
        misc_layout.append(k);
    for (int k = 0; k < card_names.size(); ++k)
        name_layout.append(k);
    const int scan_entries = static_cast<int>(number(exe_data, "scan_data_offset", QStringLiteral("nb_offset")));
    // The scan table has no empty entries, so every entry needs its own text.
    if (scan_texts.size() != scan_entries)
        throw std::runtime_error("exe fixture: the scan table needs one text per entry");
    // Counted from the text block: the table is written with the same running sizes.
    QByteArray scan_table, scan_block;
    for (const QByteArray& text : scan_texts) {
        put16(scan_table, scan_block.size());
        scan_block += text;
    }

    struct Placed {
        qint64 start;
        QByteArray bytes;
        qint64 limit; // end of the room the table may take (-1: none)
    };
    QByteArray misc_count, name_count;
    put16(misc_count, card_misc_texts.size());
    put16(name_count, card_names.size());
    // The card misc table is bounded by the card game table's start, so a longer text block cannot
    // run into it.
    const QList<Placed> tables{
        {draw_text_start(), table_and_texts(draw_texts, draw_layout, 0), -1},
        {card_text_start(), misc_count + table_and_texts(card_misc_texts, misc_layout, -2), card_game_start()},
        {card_name_start(), name_count + table_and_texts(card_names, name_layout, -2), -1},
        {scan_start(), scan_table + scan_block, -1},
    };

    // The buffer reaches the furthest table end plus trailing bytes, and any gap between tables
    // keeps the filler byte.
    qint64 size = 0;
    for (const Placed& table : tables)
        size = qMax(size, table.start + table.bytes.size());
    size += trailing;
    QByteArray out(size, filler);
    for (const Placed& table : tables) {
        if (table.limit >= 0 && table.start + table.bytes.size() > table.limit)
            throw std::runtime_error("exe fixture: a table does not fit its room");
        // Each pair is tested from both sides, so an overlap is found whichever of the two tables
        // starts first.
        for (const Placed& other : tables)
            if (&other != &table && table.start < other.start && table.start + table.bytes.size() > other.start)
                throw std::runtime_error("exe fixture: two tables overlap");
        out.replace(table.start, table.bytes.size(), table.bytes);
    }
    const qint64 lang_offset = number(exe_data, "lang", QStringLiteral("offset"));
    // lang_byte, when set, overrides the language value that exe.json holds.
    out[lang_offset] = static_cast<char>(lang_byte ? *lang_byte : number(exe_data, "lang", QLatin1String(lang_value_key(lang))));
    return out;
}

QByteArray exe_json_with_french_shift(const QByteArray& exe_json, qint64 card, qint64 card_text, qint64 scan,
                                      qint64 draw)
{
    QJsonObject root = QJsonDocument::fromJson(exe_json).object();
    auto set = [&root](const char* group, const char* key, qint64 value) {
        QJsonObject values = root.value(QLatin1String(group)).toObject();
        // Values are written as uppercase hex strings, for example 256 becomes "0x100".
        values[QLatin1String(key)] = QStringLiteral("0x") + QString::number(value, 16).toUpper();
        root[QLatin1String(group)] = values;
    };
    set("card_data_offset", "fr_offset", card);
    set("card_data_offset", "card_misc_text_fr_offset", card_text);
    set("scan_data_offset", "fr_offset", scan);
    set("draw_text_offset", "fr_offset", draw);
    return QJsonDocument(root).toJson();
}

// The msd header is a run of little-endian 32-bit offsets; the first offset also gives the header
// length. For example, a first offset of 8 means two entries, and each text runs to the next
// offset or to the end of the data. Input shorter than 4 bytes gives empty content.
MsdContent read_msd(const QByteArray& msd)
{
    MsdContent content;
    if (msd.size() < 4)
        return content;
    auto read32 = [&msd](qsizetype pos) {
        qint64 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<quint8>(msd[pos + i]);
        return value;
    };
    const qint64 count = read32(0) / 4;
    // The size check stops the header from being read past the data when the first offset is
    // larger than the file.
    for (qint64 k = 0; k < count && 4 * k + 4 <= msd.size(); ++k)
        content.header.append(read32(4 * k));
    for (qsizetype k = 0; k < content.header.size(); ++k) {
        const qint64 end = k + 1 < content.header.size() ? content.header[k + 1] : msd.size();
        content.texts.append(msd.mid(content.header[k], end - content.header[k]));
    }
    return content;
}

bool copy_quillane_folder(const QString& target, const QByteArray& exe_json)
{
    // The source is relative, so it resolves against the current working directory.
    const QDir source(QStringLiteral("Quillane"));
    QDirIterator it(source.path(), QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isFile())
            continue;
        // The destination keeps the path below the source by cutting the source path and its
        // separator.
        const QString destination = QDir(target).filePath(path.mid(source.path().size() + 1));
        if (!QDir().mkpath(QFileInfo(destination).path()) || !QFile::copy(path, destination))
            return false;
    }
    QFile file(QDir(target).filePath(QStringLiteral("Resources/json/exe.json")));
    // The copied exe.json is replaced by the given bytes; success requires every byte to be
    // written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(exe_json) == exe_json.size();
}

} // namespace testsupport

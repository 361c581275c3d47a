/*
 * Holds the draw point list and moves it between an executable's bytes, a patch text and a CSV
 * file. The table's position and length are read from exe.json's draw_data_offset each time they
 * are needed, so a missing member is a LookupError at the call that needs it. Reading the
 * executable gives ids 1 to size in order, while a CSV file can give any order with gaps, so patch
 * and apply_patch place each byte by id, not by list position. Each loader builds a new vector and
 * only then replaces m_draws, so a thrown error leaves the list as it was.
 */
#include "drawmanager.h"

#include "atomicfile.h"
#include "csvtable.h"
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

qint64 draw_offset_value(const GameData& game_data, const char* key)
{
    const QJsonValue value = game_data.exe_data_json.value(QLatin1String("draw_data_offset")).toObject().value(QLatin1String(key));
    // Anything but a JSON number, including a missing member, throws; a number is read as a double
    // and truncated.
    if (!value.isDouble())
        throw LookupError(QStringLiteral("Missing member 'draw_data_offset.%1' in exe.json").arg(QLatin1String(key)));
    return static_cast<qint64>(value.toDouble());
}

QString two_digits(int value)
{
    // Upper-case hex padded to two digits: 10 gives "0A", 1 gives "01".
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

DrawManager::DrawManager(const GameData& game_data) : m_game_data(&game_data) {}

qint64 DrawManager::start_offset() const
{
    return draw_offset_value(*m_game_data, "og_eng_start");
}

int DrawManager::table_size() const
{
    return static_cast<int>(draw_offset_value(*m_game_data, "size"));
}

void DrawManager::load_exe(const QByteArray& exe)
{
    const qint64 start = start_offset();
    const int size = table_size();
    // With start 0x100 and size 256, an executable of 300 bytes ends before 0x200 and is refused.
    if (start < 0 || size < 0 || start + size > exe.size())
        throw ValueError(QStringLiteral("The file is too short for the draw point table: it holds %1 bytes, the table "
                                        "of %2 draw points lies at 0x%3-0x%4")
                             .arg(exe.size())
                             .arg(size)
                             .arg(hex_upper(start), hex_upper(start + size)));
    std::vector<Draw> draws;
    draws.reserve(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        draws.emplace_back(*m_game_data, i + 1, static_cast<uint8_t>(exe[start + i]));
    m_draws = std::move(draws);
}

void DrawManager::load_file(const QString& path)
{
    load_exe(read_whole_file(path));
}

HexPatch DrawManager::patch() const
{
    const qint64 start = start_offset();
    HexPatch patch;
    patch.comment(QStringLiteral("Offset to dynamic data"));
    // Written addresses are taken relative to this base, which is why apply_patch adds
    // GENERAL_OFFSET to the table start.
    patch.base(GENERAL_OFFSET);
    patch.empty_line();
    patch.comment(QStringLiteral("Data represent the following values:"));
    patch.comment(QStringLiteral("Magic ID, High Yield, Refill"));
    patch.comment(QStringLiteral("Data are concatenated into a single byte value"));
    patch.comment(QStringLiteral("Start of draw data is at 0x") + hex_upper(start));
    patch.empty_line();
    for (const Draw& draw : m_draws) {
        // Each byte goes to its draw point's own place, so a list in another order or with gaps
        // (from a CSV file) still patches the right draw points.
        const qint64 address = start + draw.get_id() - 1;
        patch.comment(QStringLiteral("Address  MM HY RF for draw ID %1").arg(draw.get_id()));
        // Booleans print as 00 or 01, so the comment line shows the three fields before they are
        // packed into one byte.
        patch.comment(hex_upper(address) + QStringLiteral(" = ") + two_digits(draw.magic_index) + QLatin1Char(' ') +
                      two_digits(draw.high_yield) + QLatin1Char(' ') + two_digits(draw.refill));
        patch.write(address, QByteArray(1, static_cast<char>(draw.encode())), true);
        patch.empty_line();
    }
    return patch;
}

DrawManager::PatchReport DrawManager::apply_patch(const QList<HexPatchWrite>& writes)
{
    if (m_draws.empty())
        throw ValueError(QStringLiteral("Open the game executable or a CSV file first: the patch is read over its table."));
    const qint64 start = GENERAL_OFFSET + start_offset();
    // Capped at NB_DRAW so patched ids stay within the 1-256 that read_csv accepts.
    const qint64 size = std::min(table_size(), NB_DRAW);
    // The map also keeps ids in ascending order for the loop below.
    std::map<int, uint8_t> bytes; // by draw point id; a later write wins
    QList<int> outside_lines;
    qint64 outside = 0;
    for (const HexPatchWrite& write : writes)
        for (qsizetype k = 0; k < write.bytes.size(); ++k) {
            // A byte written at GENERAL_OFFSET + start + 2 gives index 2, which is draw id 3.
            const qint64 index = write.address + k - start;
            if (index >= 0 && index < size) {
                bytes[static_cast<int>(index) + 1] = static_cast<uint8_t>(write.bytes[k]);
            } else {
                ++outside;
                // Counted per byte, so a line writing several outside bytes is listed several
                // times until the list is deduplicated below.
                outside_lines << write.line;
            }
        }
    // Patched on a copy so the list changes only once every byte has been taken.
    std::vector<Draw> draws = m_draws;
    PatchReport report;
    bool added = false;
    for (const auto& [id, byte] : bytes) {
        const Draw patched(*m_game_data, id, byte);
        auto existing = std::find_if(draws.begin(), draws.end(), [id = id](const Draw& draw) { return draw.get_id() == id; });
        if (existing == draws.end()) {
            draws.push_back(patched);
            added = true;
            ++report.draws_changed;
        } else if (existing->encode() != byte) {
            *existing = patched;
            ++report.draws_changed;
        }
    }
    if (added) // a list from a CSV file with gaps: the new draw points take their places
        std::stable_sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.get_id() < b.get_id(); });
    if (outside > 0) {
        std::sort(outside_lines.begin(), outside_lines.end());
        outside_lines.erase(std::unique(outside_lines.begin(), outside_lines.end()), outside_lines.end());
        QStringList lines;
        // At most ten line numbers are named, followed by "..." when there are more.
        for (qsizetype i = 0; i < outside_lines.size() && i < 10; ++i)
            lines << QString::number(outside_lines[i]);
        if (outside_lines.size() > 10)
            lines << QStringLiteral("...");
        report.notes << QStringLiteral("%1 byte(s) outside the draw point table (line(s) %2) were not read: this editor "
                                       "writes only the draw point table, so a patch saved from here leaves them out.")
                            .arg(outside)
                            .arg(lines.join(QStringLiteral(", ")));
    }
    m_draws = std::move(draws);
    return report;
}

void DrawManager::save_hext(const QString& path) const
{
    patch().save(path);
}

QString DrawManager::csv_text() const
{
    // The header is the first row, so read_csv starts its data at the second.
    QList<QStringList> rows{CSV_HEADER};
    for (const Draw& draw : m_draws)
        rows << QStringList{QString::number(draw.get_id()), QString::number(draw.magic_index),
                            QString::number(draw.high_yield ? 1 : 0), QString::number(draw.refill ? 1 : 0)};
    // The '§' matches what read_csv passes to csvtable::parse; the delimiter on reading is found
    // from the file, so '|' is only what this writer uses.
    return csvtable::write_text(rows, QStringLiteral("|"), QStringLiteral("\u00a7"));
}

void DrawManager::export_csv(const QString& path) const
{
    // Written as UTF-8, which read_csv's decoding expects.
    write_file_atomically(path, csv_text().toUtf8());
}

std::vector<Draw> DrawManager::read_csv(const QString& path) const
{
    const QString text = csvtable::decode(read_whole_file(path), QLatin1Char('\'') + path + QLatin1Char('\''));
    // Detected from the file, so a file saved with another separator still reads.
    const QString delimiter = GameData::find_delimiter_from_csv_file(path);
    QList<QStringList> rows;
    for (csvtable::Record& record :
         csvtable::parse(text, delimiter, QStringLiteral("\u00a7"), csvtable::OpenQuote::KeepField))
        rows.append(std::move(record.fields));
    std::vector<Draw> draws;
    QSet<int> ids;
    // Starts at 1 to skip the header; messages show r + 1, so the first data row is "Row 2".
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // A blank line parses as one empty cell and is skipped, not an error.
        if (row.size() == 1 && row[0].trimmed().isEmpty())
            continue; // blank line
        const QString where = QStringLiteral("Row %1").arg(r + 1);
        // Cells after the fourth are ignored.
        if (row.size() < 4)
            throw ValueError(QStringLiteral("%1: four cells expected (draw id, magic id, high yield, refill), found %2")
                                 .arg(where)
                                 .arg(row.size()));
        int values[4];
        for (int c = 0; c < 4; ++c) {
            bool ok = false;
            // Trimmed, so " 5 " reads as 5, while "5.0" or an empty cell is an error.
            values[c] = row[c].trimmed().toInt(&ok);
            if (!ok)
                throw ValueError(QStringLiteral("%1: cell %2 (%3) is not an integer: \"%4\"")
                                     .arg(where)
                                     .arg(c + 1)
                                     .arg(CSV_HEADER[c], row[c]));
        }
        if (values[0] < 1 || values[0] > NB_DRAW)
            throw ValueError(QStringLiteral("%1: draw id %2 is outside 1-%3").arg(where).arg(values[0]).arg(NB_DRAW));
        if (ids.contains(values[0]))
            throw ValueError(QStringLiteral("%1: draw id %2 appears twice").arg(where).arg(values[0]));
        if (values[1] < 0 || values[1] > Draw::MAGIC_MASK)
            throw ValueError(QStringLiteral("%1: magic id %2 is outside 0-%3").arg(where).arg(values[1]).arg(Draw::MAGIC_MASK));
        for (int c = 2; c < 4; ++c)
            if (values[c] != 0 && values[c] != 1)
                throw ValueError(QStringLiteral("%1: %2 must be 0 or 1, not %3").arg(where, CSV_HEADER[c]).arg(values[c]));
        // The id is recorded only after every check, so a row that fails leaves no trace in the
        // duplicate set.
        ids.insert(values[0]);
        // Built without a byte, then the checked values are set directly.
        Draw draw(*m_game_data, values[0]);
        draw.magic_index = values[1];
        draw.high_yield = values[2] == 1;
        draw.refill = values[3] == 1;
        draws.push_back(draw);
    }
    return draws;
}

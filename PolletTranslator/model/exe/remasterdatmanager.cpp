/*
 * Reads one card-name file into the section type its layout needs, checks its offset table, and
 * keeps the bytes after the last text. produce_data rebuilds the section and appends those kept
 * bytes, and save_file writes the result in one atomic replace. load_data builds everything in
 * locals and assigns the members only at the end, so any throw leaves the loaded file as it was.
 */
#include "remasterdatmanager.h"

#include "atomicfile.h"
#include "bytesio.h"
#include "offsettablecheck.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "sectionoffsetandtext.h"
#include "sectionsizeandoffsetandtext.h"

#include <QFileInfo>

namespace {
constexpr int OFFSET_SIZE = 2;
// Entries holding 0 or this value have no text, and are skipped both by the order check and by the
// tail search.
constexpr qint64 NO_TEXT_OFFSET = 0xFFFF;

// Where the bytes that follow the last text (the text at the highest offset) begin.
qsizetype tail_start(const QByteArray& data, qsizetype table_end, const QList<qint64>& positions)
{
    // Example: offsets {0x10, 0xFFFF, 0x40} give last = 0x40, and the tail starts where that text
    // ends. If every entry is 0 or 0xFFFF, last stays -1 and the tail starts right after the
    // offset table.
    qint64 last = -1;
    for (const qint64 position : positions)
        if (position != 0 && position != NO_TEXT_OFFSET)
            last = qMax(last, position);
    return last < 0 ? table_end : ListFF8Text::last_text_end(data, last);
}
} // namespace

RemasterDatManager::RemasterDatManager(const GameData& game_data) : m_game_data(&game_data) {}

RemasterCardType RemasterDatManager::remaster_type_from_file_name(const QString& file_name)
{
    const QString name = QFileInfo(file_name).fileName();
    // Only the file name is searched, not its folder. Any '2' anywhere in the name picks the
    // second layout: "off_cards_names2.dat" gives CARD_NAME2 and "off_cards_names.dat" gives
    // CARD_NAME.
    if (name.contains(QStringLiteral("off_cards_names")))
        return name.contains(QLatin1Char('2')) ? RemasterCardType::CARD_NAME2 : RemasterCardType::CARD_NAME;
    quillane_log(QStringLiteral("Unexpected file name: ") + name);
    return RemasterCardType::CARD_NAME;
}

void RemasterDatManager::load_file(const QString& file_to_load, RemasterCardType remaster_type)
{
    load_data(read_whole_file(file_to_load), remaster_type, QFileInfo(file_to_load).fileName());
}

void RemasterDatManager::load_data(const QByteArray& data, RemasterCardType remaster_type, const QString& name)
{
    // At least two bytes are needed to read either the single offset or the count.
    if (data.size() < OFFSET_SIZE)
        throw ValueError(QStringLiteral("\"%1\" is too short (%2 bytes) for a card-name file").arg(name).arg(data.size()));
    std::unique_ptr<Section> section;
    ListFF8Text* texts = nullptr;
    QList<qint64> positions;
    qsizetype table_end = 0;
    if (remaster_type == RemasterCardType::CARD_NAME2) {
        // The second layout has a single offset at position 0, so the table ends at byte 2.
        check_offset_table(data, 1, 0, false, name, 0);
        auto layout = std::make_unique<SectionOffsetAndText>(*m_game_data, data, 0, 0, name, OFFSET_SIZE, 1, false);
        texts = &layout->get_text_section();
        positions = layout->get_offset_section().get_all_offset();
        table_end = OFFSET_SIZE;
        section = std::move(layout);
    } else {
        // The count is read little-endian from bytes 0-1, and the offsets follow it. Example:
        // count 3 gives table_end = 2 + 2 * 3 = 8.
        const int count = static_cast<int>(bytesio::read_le(data, 0, OFFSET_SIZE));
        check_offset_table(data, count, OFFSET_SIZE, false, name, 0);
        auto layout = std::make_unique<SectionSizeAndOffsetAndText>(*m_game_data, data, 0, 0, name, OFFSET_SIZE,
                                                                    OFFSET_SIZE, false);
        texts = &layout->get_text_section();
        positions = layout->get_offset_section().get_all_offset();
        table_end = OFFSET_SIZE + qsizetype(OFFSET_SIZE) * count;
        section = std::move(layout);
    }
    // Texts out of order overlap: a rebuild would write some of their bytes twice.
    qint64 previous = -1;
    // Text offsets must not decrease; equal ones pass. Example: 8, 20, 14 throws at entry 2,
    // because 14 < 20.
    for (qsizetype k = 0; k < positions.size(); ++k) {
        if (positions[k] == 0 || positions[k] == NO_TEXT_OFFSET)
            continue;
        if (positions[k] < previous)
            throw ValueError(QStringLiteral("\"%1\": entry %2 holds offset %3, before the text of an earlier entry (%4); "
                                            "texts out of order cannot be written back safely")
                                 .arg(name)
                                 .arg(k)
                                 .arg(positions[k])
                                 .arg(previous));
        previous = positions[k];
    }
    // Whatever follows the last text is not ours to drop: it goes back after the texts on saving.
    QByteArray tail = data.mid(tail_start(data, table_end, positions));
    m_section = std::move(section);
    m_text_section = texts;
    m_remaster_type = remaster_type;
    m_tail = tail;
}

QByteArray RemasterDatManager::produce_data()
{
    if (!m_section)
        throw ValueError(QStringLiteral("No card-name file is loaded"));
    // The kept tail follows the rebuilt bytes unchanged, so data after the texts survives a save.
    return m_section->update_data_hex() + m_tail;
}

void RemasterDatManager::save_file(const QString& file_dat)
{
    // produce_data runs first; when no file is loaded it throws and nothing is written.
    write_file_atomically(file_dat, produce_data());
}

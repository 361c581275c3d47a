/*
 * Loads the menu archive into a model and writes it back. load_data parses the header and the
 * archive, then replaces each section the JSON describes as text with its text model. Along the
 * way it wires the text boxes to their index and each refining message section to its table,
 * through TextBoxManager and m00XManager. Everything is built in local objects that are moved into
 * the members only at the end. build_files updates offsets from the inside out, and save_file
 * writes both results.
 */
#include "mngrpmanager.h"

#include "atomicfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "sectionmaptextbox.h"
#include "sectionstring.h"
#include "sectiontextboxentry.h"
#include "sectiontkmnmes.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// The refining messages are cut at the table's offsets: an offset that goes back or past the end
// would make one message swallow or lose another.
void check_message_offsets(const QList<qint64>& offsets, qint64 size, const QString& name)
{
    // Because previous starts at 0, offsets must be non-decreasing and each must lie below the
    // section size. In a 40-byte section, 0, 12, 12 passes, while 0, 12, 8 and 0, 40 throw.
    qint64 previous = 0;
    for (qsizetype k = 0; k < offsets.size(); ++k) {
        if (offsets[k] < previous || offsets[k] >= size)
            throw ValueError(QStringLiteral("Refining message section \"%1\": record %2 points at %3, %4")
                                 .arg(name)
                                 .arg(k)
                                 .arg(offsets[k])
                                 .arg(offsets[k] >= size ? QStringLiteral("past its end (%1 bytes)").arg(size)
                                                         : QStringLiteral("before the message of an earlier record "
                                                                          "(%1); messages out of order cannot be "
                                                                          "rebuilt")
                                                               .arg(previous)));
        previous = offsets[k];
    }
}

} // namespace

MngrpManager::MngrpManager(GameData& game_data) : m_game_data(game_data) {}

void MngrpManager::load_file(const QString& file_mngrphd, const QString& file_mngrp)
{
    // Both files are read in full before load_data parses either one.
    const QByteArray header = read_whole_file(file_mngrphd);
    const QByteArray archive = read_whole_file(file_mngrp);
    load_data(header, archive);
}

void MngrpManager::load_data(const QByteArray& mngrphd_bytes, const QByteArray& mngrp_bytes)
{
    // The section descriptions are loaded once, the first time they are needed.
    if (m_game_data.mngrp_data_json.isEmpty())
        m_game_data.load_mngrp_data();
    auto header = std::make_unique<Mngrphd>(m_game_data, mngrphd_bytes);
    // The archive is cut into sections using the entry list from the header.
    auto archive = std::make_unique<Mngrp>(m_game_data, mngrp_bytes, header->get_entry_list());
    auto text_boxes = std::make_unique<TextBoxManager>();
    auto refining = std::make_unique<m00XManager>();
    // The description at index k applies to the section whose id is k.
    const QJsonArray descriptions = m_game_data.mngrp_data_json.value(QStringLiteral("sections")).toArray();

    // The list is walked by pointer because replacing a section changes the list's owners.
    std::vector<Section*> raw_sections;
    for (const auto& section : archive->get_section_list())
        raw_sections.push_back(section.get());

    for (Section* raw : raw_sections) {
        const int k = raw->get_id();
        // A section with a negative id has no description to look up, so it stays raw.
        if (k < 0)
            continue;
        if (k >= descriptions.size()) {
            quillane_log(QStringLiteral("mngrp_bin_data.json has no entry for section %1: kept as raw data").arg(k));
            continue;
        }
        const QJsonObject description = descriptions[k].toObject();
        const QJsonValue kind = description.value(QStringLiteral("data_type"));
        // A missing or non-numeric data_type means raw data. A number is cast straight to
        // SectionType.
        const SectionType type = kind.isDouble() ? static_cast<SectionType>(kind.toInt()) : SectionType::DATA;
        const QString name = description.value(QStringLiteral("section_name")).toString();
        const QByteArray bytes = raw->get_data_hex();
        const int own_offset = raw->get_own_offset();

        std::unique_ptr<Section> built;
        switch (type) {
        case SectionType::MNGRP_STRING:
            built = std::make_unique<SectionString>(m_game_data, bytes, k, own_offset, name);
            break;
        case SectionType::TKMNMES:
            built = std::make_unique<SectionTkmnmes>(m_game_data, bytes, k, own_offset, name);
            break;
        // An archive may have only one text box index. It is registered so that the text box
        // sections after it can be cut.
        case SectionType::MNGRP_MAP_COMPLEX_STRING: {
            if (text_boxes->get_map_section())
                throw ValueError(QStringLiteral("mngrp_bin_data.json describes section %1 as a second text box index; "
                                                "the archive has only one")
                                     .arg(k));
            auto map = std::make_unique<SectionMapTextBox>(m_game_data, bytes, k, own_offset, name);
            text_boxes->add_map_section(map.get());
            built = std::move(map);
            break;
        }
        case SectionType::MNGRP_TEXTBOX: {
            // Without the index the section could not be cut, and would be written back empty.
            if (!text_boxes->get_map_section())
                throw ValueError(QStringLiteral("mngrp_bin_data.json places text box section %1 before the text box "
                                                "index: the text boxes cannot be located")
                                     .arg(k));
            auto entries = std::make_unique<SectionTextBoxEntry>(m_game_data, bytes, k, own_offset, name);
            text_boxes->add_string_entry(entries.get());
            built = std::move(entries);
            break;
        }
        case SectionType::MNGRP_M00BIN: {
            // Tables are numbered in order of appearance: the first MNGRP_M00BIN gets 0, the next
            // 1, and so on up to NB_TABLE − 1.
            const int m00_id = refining->get_bin_list().size();
            if (m00_id >= M00xBin::NB_TABLE)
                throw ValueError(QStringLiteral("mngrp_bin_data.json describes section %1 as a sixth refining table; "
                                                "the archive holds only m000 to m004")
                                     .arg(k));
            auto table = std::make_unique<Sectionm00Bin>(m_game_data, bytes, k, own_offset, m00_id, name);
            refining->add_bin(table.get());
            built = std::move(table);
            break;
        }
        case SectionType::MNGRP_M00MSG: {
            // The k-th message section pairs with the k-th table, which must already exist. The
            // order table, table, messages, messages pairs both. A message section before any
            // table throws.
            const qsizetype m00_id = refining->get_msg_list().size();
            if (m00_id >= refining->get_bin_list().size())
                throw ValueError(QStringLiteral("mngrp_bin_data.json places refining message section %1 before its "
                                                "refining table: its messages cannot be located")
                                     .arg(k));
            Sectionm00Bin* table = refining->get_bin_list()[m00_id];
            auto messages = std::make_unique<ListFF8Text>(m_game_data, bytes, k, own_offset, name, table);
            messages->set_type(SectionType::MNGRP_M00MSG);
            // The table's offsets are checked before the messages are cut at them. The link from
            // the table back to its messages is set only after the cut.
            const QList<qint64> offsets = table->get_all_offset();
            check_message_offsets(offsets, bytes.size(), name);
            messages->init_text(offsets);
            table->set_section_text_linked(messages.get());
            refining->add_msg(messages.get());
            built = std::move(messages);
            break;
        }
        default:
            // Raw data, plain texts without offsets (nothing locates them) and unknown kinds stay raw.
            break;
        }
        // A built section replaces the raw one only if it converts to true. A false result is a
        // ValueError for the four kinds already registered with a manager. For the other kinds the
        // raw section stays.
        if (built && *built)
            archive->set_section_by_id(k, std::move(built));
        else if (built && (type == SectionType::MNGRP_MAP_COMPLEX_STRING || type == SectionType::MNGRP_TEXTBOX || type == SectionType::MNGRP_M00BIN || type == SectionType::MNGRP_M00MSG))
            throw ValueError(QStringLiteral("Section %1 of the menu archive is empty but must hold %2").arg(k).arg(name));
    }

    // Members are replaced only here, after every section succeeded, so a load that throws keeps
    // the previous model.
    m_mngrphd = std::move(header);
    m_mngrp = std::move(archive);
    m_text_box_manager = std::move(text_boxes);
    m_m00x_manager = std::move(refining);
}

MngrpManager::Files MngrpManager::build_files()
{
    if (!m_mngrp)
        throw ValueError(QStringLiteral("No menu archive is loaded"));
    // The text box index and the refining offsets are updated from the current texts before the
    // archive bytes are rebuilt. The header is then rebuilt from the archive's section list, after
    // the section sizes are final.
    m_text_box_manager->update_map_offset();
    m_m00x_manager->update_offset();
    Files files;
    files.mngrp = m_mngrp->update_data_hex();
    m_mngrphd->update_from_section_list(m_mngrp->get_section_list());
    files.mngrphd = m_mngrphd->update_data_hex();
    return files;
}

void MngrpManager::save_file(const QString& file_mngrp, const QString& file_mngrphd)
{
    // The two paths are compared in absolute form, so two different spellings of the same path are
    // still caught.
    if (QFileInfo(file_mngrp).absoluteFilePath() == QFileInfo(file_mngrphd).absoluteFilePath())
        throw ValueError(QStringLiteral("The menu archive and its table of contents must be two different files "
                                        "(both are '%1')")
                             .arg(file_mngrp));
    // Both files are built in memory first, so a ValueError leaves both files on disk untouched.
    const Files files = build_files();
    write_files_atomically({{file_mngrp, files.mngrp}, {file_mngrphd, files.mngrphd}});
}

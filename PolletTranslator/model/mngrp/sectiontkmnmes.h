#pragma once
// A tkmnmes section: a 2-byte value (number of slots minus 1), a table of 2-byte slot offsets counted
// from the section start (0 = empty slot), then one string section per non-empty slot.
#include "sectiondata.h"
#include "sectionstring.h"

#include <QList>
#include <memory>
#include <vector>

class SectionTkmnmes : public Section {
public:
    // Parses non-empty bytes at once (ValueError naming the section on bytes it cannot place).
    explicit SectionTkmnmes(const GameData& game_data, const QByteArray& data_hex = QByteArray(), int id = 0,
                            int own_offset = 0, const QString& name = QString());
    SectionTkmnmes(const SectionTkmnmes&) = delete;
    SectionTkmnmes& operator=(const SectionTkmnmes&) = delete;

    void load_file(const QString& file_to_load);

    int get_nb_text_section() const { return static_cast<int>(m_text_section_list.size()); }
    // The string section held at position `id` (IndexError when there is none).
    SectionString& get_text_section_by_id(int id);
    // The texts of all its string sections, in order.
    QList<FF8Text*> get_text_list() const;
    const SectionData& get_offset_section() const { return *m_offset_section; }
    int get_nb_slot() const { return m_nb_slot; }

    // Rebuilds each string section and lays them back to back after the table; the stored count and
    // the table's width never change.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

protected:
    bool is_true() const override { return static_cast<bool>(*m_offset_section) && !m_text_section_list.empty(); }

private:
    void parse(const QByteArray& data_hex);

    qint64 m_stored_count = 0;
    int m_nb_slot = 0;
    std::unique_ptr<SectionData> m_offset_section;
    std::vector<std::unique_ptr<SectionString>> m_text_section_list;
    // Bytes between the table and the first string section, written back as read.
    QByteArray m_head;
};

#pragma once
// A tutorial text box section: text box entries back to back, located by the index section.
#include "section.h"
#include "textboxentry.h"

#include <QList>
#include <memory>
#include <vector>

class SectionTextBoxEntry : public Section {
public:
    static constexpr int ENTRY_ALIGNMENT = 4;

    // Nothing is parsed until init_section.
    SectionTextBoxEntry(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset,
                        const QString& name = QString());
    SectionTextBoxEntry(const SectionTextBoxEntry&) = delete;
    SectionTextBoxEntry& operator=(const SectionTextBoxEntry&) = delete;

    // Cuts the entries at the index's locations for this section, in index order. Each distinct
    // location starts one entry, which runs to the next location; several index entries may share one.
    // A location at or past the end of the section is a ValueError; bytes before the first location
    // are kept as read. On failure the section stays as it was.
    void init_section(const QList<qint64>& offset_map_list);

    // Title then text of every entry, in entry order.
    QList<FF8Text*> get_text_list() const;
    int get_nb_entry_section() const { return static_cast<int>(m_entry_list.size()); }
    // IndexError when there is no such entry.
    TextBoxEntry& get_entry_section_by_id(int id);

    // The current start of the entry each location given to init_section pointed at, in the same
    // order: what the index must now hold. Valid after update_data_hex.
    QList<qint64> get_offset_map_list() const;

    // The entries back to back. When every entry started on a 4-byte boundary with only zeros after
    // its text (the game's own layout), each entry is followed by the zeros that keep the next one
    // aligned; otherwise what followed each entry is written back as read, except zeros at the end of
    // the section, which are the archive's padding.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    std::vector<std::unique_ptr<TextBoxEntry>> m_entry_list;
    QList<int> m_entry_of_location; // entry number for each location given to init_section
    QByteArray m_head;
    bool m_aligned = false;
    bool m_initialised = false;
};

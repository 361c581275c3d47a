#pragma once
// mngrp.bin: the menu archive, split into raw sections by its table of contents. Text models replace
// the text-bearing sections; the rebuild joins whatever sits in each slot back together.
#include "mngrphdentry.h"
#include "section.h"

#include <QList>
#include <memory>
#include <optional>
#include <vector>

class Mngrp : public Section {
public:
    static constexpr int SECTION_ALIGNMENT = 2048;

    static qint64 padded_length(qint64 length)
    {
        return (length + SECTION_ALIGNMENT - 1) / SECTION_ALIGNMENT * SECTION_ALIGNMENT;
    }

    // With entries: one raw section per entry. Only archives whose valid sections lie back to back from
    // position 0 in table order, each starting at a multiple of 2048 after zero padding, can be
    // rebuilt without moving data the table does not describe; any other layout, and an entry that
    // points past the end of the archive, is a ValueError naming the entry.
    // Without entries: one section per entry of mngrp_bin_data.json, cut at its section_offset; such an
    // archive can be read but not rebuilt. Loads mngrp_bin_data.json when the store lacks it.
    Mngrp(GameData& game_data, const QByteArray& data_hex,
          const std::optional<QList<MngrphdEntry>>& header_entry_list = std::nullopt);
    Mngrp(const Mngrp&) = delete;
    Mngrp& operator=(const Mngrp&) = delete;

    // The live list, one section per table-of-contents entry (invalid entries hold an empty section).
    std::vector<std::unique_ptr<Section>>& get_section_list() { return m_section_list; }
    const std::vector<std::unique_ptr<Section>>& get_section_list() const { return m_section_list; }
    const QList<MngrphdEntry>& get_header_entry_list() const { return m_header_entry_list; }
    // The valid section numbered `id`, or nullptr.
    Section* get_section_by_id(int section_id) const;

    // Replaces the section whose id is section_id (IndexError when there is none) and moves the start
    // of every later valid section by the change of length.
    void set_section_by_id(int section_id, std::unique_ptr<Section> new_section);

    // Rebuilds every section, pads each valid one with zeros to a multiple of 2048 and lays them back
    // to back; every valid section's own_offset becomes its new start. The sections themselves keep
    // their unpadded bytes, so the table of contents can record either form.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    void split_by_entries(const QList<MngrphdEntry>& entries);
    void split_by_json();

    std::vector<std::unique_ptr<Section>> m_section_list;
    QList<MngrphdEntry> m_header_entry_list;
    bool m_has_entries = false;
    // Bytes after the last section's padding, written back after it.
    QByteArray m_tail;
    // False when the archive ends right after the last section without padding it.
    bool m_pad_last = true;
};

#pragma once
// The header of kernel.bin: entry 0 (kept as read), then the 4-byte file offset of every section.
#include "ff8data.h"
#include "section.h"

#include <optional>
#include <vector>

class SectionHeader : public Section {
public:
    static constexpr int OFFSET_SIZE = 4;

    SectionHeader(const GameData& game_data, const QByteArray& data_hex, const QString& name = QStringLiteral("header"));

    // Null (and a log line) for an id past the entries.
    std::optional<qint64> get_section_offset_value_from_id(int id) const;
    std::optional<qint64> get_section_header_offset_from_id(int id) const;
    // Writes the entry and rebuilds the header bytes; an id past the entries only logs.
    void set_section_offset_value_from_id(int id, qint64 value);

    const std::vector<FF8Data>& get_entries() const { return m_entries; }
    int get_nb_entries() const { return static_cast<int>(m_entries.size()); }

    const QByteArray& update_data_hex() override;

private:
    bool known_id(int id) const;

    std::vector<FF8Data> m_entries;
};

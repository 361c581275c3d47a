#pragma once
// mngrphd.bin: the table of contents of the menu archive, one 8-byte entry per archive section.
#include "mngrphdentry.h"
#include "section.h"

#include <QList>
#include <memory>
#include <vector>

class Mngrphd : public Section {
public:
    // Reads 8-byte entries from position 0. A length that is not a multiple of 8 is a ValueError, and
    // so is a valid entry whose stored seek is 0 (it would start before the archive).
    Mngrphd(const GameData& game_data, const QByteArray& data_hex);

    const QList<MngrphdEntry>& get_entry_list() const { return m_entry_list; }
    QList<MngrphdEntry> get_valid_entry_list() const;

    // One entry per section, in order: a valid entry takes the section's start and length (padded to
    // 2048 bytes when the stored size was padded); an invalid entry is kept as stored. The list must
    // have one section per entry (ValueError otherwise).
    void update_from_section_list(const std::vector<std::unique_ptr<Section>>& section_list);

    // seek + 1 for a valid entry, the stored seek for an invalid one, then the size; 4 bytes each.
    const QByteArray& update_data_hex() override;

    QString to_string() const override;

private:
    QList<MngrphdEntry> m_entry_list;
};

#pragma once
// One record of a kernel data section: its 2-byte text offsets, then the rest of the record as opaque bytes.
#include "ff8data.h"
#include "ff8text.h"
#include "section.h"

#include <QList>
#include <vector>

namespace kernel {

class SubSectionData : public Section {
public:
    static constexpr int OFFSET_SIZE = 2;

    SubSectionData(const GameData& game_data, const QByteArray& data_hex, int id, int own_offset, int nb_text_offset);

    QList<qint64> get_all_offset() const;
    int nb_data_with_offset() const { return m_nb_text_offset; }

    // Writes, field by field, `last_offset` and then moves it on by the size of the field's text; FF FF
    // fields stay FF FF. Answers the next free offset. Every value is checked first: one that does not
    // fit 2 bytes is a ValueError and the record stays as it was.
    qint64 set_offset_values(const QList<FF8Text*>& text_list, qint64 last_offset);

    const std::vector<FF8Data>& get_data_list() const { return m_data_list; }
    void set_offset_from_id(int data_id, qint64 value);

    const QByteArray& update_data_hex() override;

private:
    int m_nb_text_offset;
    std::vector<FF8Data> m_data_list;
};

} // namespace kernel

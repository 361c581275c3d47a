#pragma once
// One fixed-width field; with offset_type set it holds an unsigned little-endian offset of its width.
#include "section.h"

#include <optional>

class FF8Data : public Section {
public:
    FF8Data(const GameData& game_data, int own_offset, const QByteArray& data_hex, int id, bool offset_type = false);
    FF8Data(const FF8Data&) = default;
    FF8Data& operator=(const FF8Data&) = default;

    // The field as an offset; empty for opaque data (offset_type not set).
    std::optional<qint64> get_offset_value() const;
    // Rewrites the offset in the field's own width. Opaque fields and FF FF fields (no text) are left
    // alone; a value that does not fit the width is a ValueError and changes nothing.
    void set_offset_value(qint64 value);
    bool get_offset_type() const { return m_offset_type; }

    QString to_string() const override;

private:
    bool m_offset_type = false;
};

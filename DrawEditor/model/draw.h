#pragma once
// One draw point: the magic it gives and its high-yield and refill flags, as the executable's
// draw point byte holds them (bit 7 high yield, bit 6 refill, bits 0-5 the magic's position).
#include <QString>
#include <cstdint>
#include <optional>

class GameData;

class Draw {
public:
    static constexpr int MAGIC_MASK = 63;
    static constexpr int HIGH_YIELD_FLAG = 128;
    static constexpr int REFILL_FLAG = 64;

    // The store's field, magic and draw data must be loaded.
    Draw(const GameData& game_data, int id, std::optional<uint8_t> data = std::nullopt);

    int magic_index = 0;
    bool high_yield = false;
    bool refill = false;

    int get_id() const { return m_id; }
    void set_id(int id) { m_id = id; }
    // The draw point's default place, from draw.json and field.json; empty (and logged) when unknown.
    QString get_location() const;
    QString get_magic_name() const;
    uint8_t encode() const;

    // Name of the magic at `index` of magic.json's list, "<index>:UNKNOWN" past its end.
    static QString magic_name(const GameData& game_data, int index);

private:
    const GameData* m_game_data;
    int m_id;
};

#pragma once
// One shop of shop.bin: sixteen entries, each an item id and a rare byte.
#include <array>
#include <cstddef>
#include <cstdint>

class Shop {
public:
    static constexpr int NB_ITEM_PER_SHOP = 16;
    // The game's rare byte: 0 marks a rare entry, 0xFF an ordinary one.
    static constexpr uint8_t RARE_BYTE = 0x00;
    static constexpr uint8_t NOT_RARE_BYTE = 0xFF;

    // Item ids, keys into the item list (ids the list lacks are kept as they are).
    std::array<uint8_t, NB_ITEM_PER_SHOP> item{};
    // Rare bytes as read: a value other than 0 and 0xFF stays until that entry's flag is changed.
    std::array<uint8_t, NB_ITEM_PER_SHOP> rare_byte = filled(NOT_RARE_BYTE);

    bool rare(int index) const { return rare_byte.at(static_cast<std::size_t>(index)) == RARE_BYTE; }
    // Setting the flag an entry already shows keeps its byte.
    void set_rare(int index, bool value)
    {
        if (rare(index) != value)
            rare_byte.at(static_cast<std::size_t>(index)) = value ? RARE_BYTE : NOT_RARE_BYTE;
    }

    bool operator==(const Shop&) const = default;

private:
    static constexpr std::array<uint8_t, NB_ITEM_PER_SHOP> filled(uint8_t value)
    {
        std::array<uint8_t, NB_ITEM_PER_SHOP> out{};
        out.fill(value);
        return out;
    }
};

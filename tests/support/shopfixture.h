#pragma once
// Lays out synthetic shop.bin files: twenty shops of sixteen (item id, rare byte) entries.
#include <QByteArray>
#include <QList>
#include <cstdint>

namespace shopfixture {

constexpr int NB_SHOP = 20;
constexpr int NB_ENTRY = 16;
constexpr int SIZE = NB_SHOP * NB_ENTRY * 2;

inline qsizetype entry_pos(int shop, int entry)
{
    return static_cast<qsizetype>(shop) * NB_ENTRY * 2 + entry * 2;
}

struct Entry {
    int shop;
    int entry;
    uint8_t id;
    uint8_t rare;
};

// Every entry a known item (ids 1 .. 0x7F, varying with shop and entry), every third one rare;
// `entries` then overrides single entries and `tail` follows the 640 bytes.
inline QByteArray shop_file(const QList<Entry>& entries = {}, const QByteArray& tail = {})
{
    QByteArray data(SIZE, '\0');
    for (int s = 0; s < NB_SHOP; ++s)
        for (int i = 0; i < NB_ENTRY; ++i) {
            data[entry_pos(s, i)] = static_cast<char>(1 + (s * 7 + i) % 0x7F);
            data[entry_pos(s, i) + 1] = static_cast<char>((s + i) % 3 == 0 ? 0x00 : 0xFF);
        }
    for (const Entry& e : entries) {
        data[entry_pos(e.shop, e.entry)] = static_cast<char>(e.id);
        data[entry_pos(e.shop, e.entry) + 1] = static_cast<char>(e.rare);
    }
    return data + tail;
}

} // namespace shopfixture

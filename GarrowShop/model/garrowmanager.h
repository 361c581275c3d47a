#pragma once
// shop.bin: twenty shops of sixteen two-byte entries (item id, rare byte) at the start of the file,
// any bytes after them kept as they are. Item names come from "item.txt" in the resource folder.
#include "shop.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class GarrowManager {
public:
    static constexpr int NB_SHOP = 20;
    static constexpr int NB_ITEM_PER_SHOP = Shop::NB_ITEM_PER_SHOP;
    static constexpr int NB_BYTE_PER_ITEM = 2;
    static constexpr int SHOP_DATA_SIZE = NB_SHOP * NB_ITEM_PER_SHOP * NB_BYTE_PER_ITEM;

    // Shown in the shop combo box, in file order.
    static const QStringList SHOP_NAME_LIST;
    // Picture of each shop in the resource folder; empty: the shop has none.
    static const QStringList IMAGE_LIST;
    static inline const QString ITEM_LIST_FILE = QStringLiteral("item.txt");

    struct ItemEntry {
        uint8_t id = 0;
        QString name;
    };
    using ShopList = std::array<Shop, NB_SHOP>;

    // Loads the item list; a missing or malformed list is an error naming the file and line.
    explicit GarrowManager(const QString& resource_folder = QStringLiteral("Resources"));

    // Lines "<hexadecimal id><<name>" separated by "\n" (ValueError naming `source` and the line).
    static QList<ItemEntry> parse_item_list(const QByteArray& text, const QString& source);

    // Item list entries, in the order of the file.
    const QList<ItemEntry>& item_values() const { return m_item_values; }
    bool has_item(int id) const { return m_item_index.contains(id); }
    // The item's name, or "<id>:UNKNOWN" for an id the list lacks.
    QString item_name(int id) const;
    static QString unknown_item_name(int id);

    // Reads and decodes a shop file; remembers its path only when that succeeds, and on failure
    // leaves path, bytes and shops as they were. An empty path changes nothing.
    void read_shop_file(const QString& path);
    // Decodes `data` into the shops and keeps it as the file's bytes (unchanged on failure).
    void load_shop_data(const QByteArray& data);
    // Decodes the held bytes into the shops again.
    void analyze_shop_file();
    // The held bytes with the shops encoded into their first 640.
    QByteArray shop_data() const;
    // Writes shop_data() atomically to `path`, or to the remembered path when none is given.
    void write_shop_file(const QString& path = QString());

    const QString& file_path() const { return m_file_path; }
    const QByteArray& shop_file_data() const { return m_shop_file_data; }
    ShopList& shop_info() { return m_shop_info; }
    const ShopList& shop_info() const { return m_shop_info; }
    Shop& shop(int index) { return m_shop_info.at(static_cast<size_t>(index)); }
    const Shop& shop(int index) const { return m_shop_info.at(static_cast<size_t>(index)); }

private:
    ShopList decode(const QByteArray& data) const;

    QString m_file_path;
    QByteArray m_shop_file_data;
    ShopList m_shop_info{};
    QList<ItemEntry> m_item_values;
    QHash<int, qsizetype> m_item_index;
};

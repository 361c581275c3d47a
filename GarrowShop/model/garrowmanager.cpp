/*
 * Reads the item list once at construction into a list in file order plus an id-to-position hash.
 * It holds one shop file at a time: its whole bytes, and twenty decoded shops that the editor
 * changes in place. Decoding takes each entry's two bytes from the first 640. Encoding writes the
 * shops over a copy of the held bytes, so anything after those 640 bytes goes back out unchanged.
 * The held bytes and path change only after a read decodes or a write succeeds.
 */
#include "garrowmanager.h"

#include "atomicfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QDir>

// Shops 4 and 12 are named after Deling City because it is the town missing from the sequence
// (UNCONFIRMED: no fact sheet lists the shops of shop.bin).
const QStringList GarrowManager::SHOP_NAME_LIST = {
    QStringLiteral("Timber Pet Shop"),
    QStringLiteral("Balamb Shop"),
    QStringLiteral("Dollet Shop"),
    QStringLiteral("Timber Shop"),
    QStringLiteral("Deling Shop"),
    QStringLiteral("Winhill Shop"),
    QStringLiteral("FH Shop"),
    QStringLiteral("Trabia Shop - UNUSED!"),
    QStringLiteral("Esthar Shop (Cloud's Shop)"),
    QStringLiteral("Balamb Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Dollet Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Timber Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Deling Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Winhill Shop (Laguna's World)"),
    QStringLiteral("FH Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Trabia Shop (Laguna's World) - UNUSED!"),
    QStringLiteral("Man from Garden"),
    QStringLiteral("Esthar Pet Shop (Cheryl's store)"),
    QStringLiteral("Esthar Book Store (Karen's shop)"),
    QStringLiteral("Esthar Shop!!! (Johnny's shop)"),
};

const QStringList GarrowManager::IMAGE_LIST = {
    QStringLiteral("pet-shop-timber.png"),
    QStringLiteral("shop-balamb.png"),
    QStringLiteral("shop-dollet.png"),
    QStringLiteral("shop-timber.png"),
    QStringLiteral("shop-deling.png"),
    QStringLiteral("shop-winhill.png"),
    QStringLiteral("shop-horizon.png"),
    QString(),
    QStringLiteral("shops-esthar.png"),
    QString(),
    QString(),
    QString(),
    QString(),
    QStringLiteral("shop-winhill-laguna.png"),
    QString(),
    QString(),
    // Kept without extension, as users' own picture sets name it; it is read by its content.
    QStringLiteral("shop-man-from-garden"),
    QStringLiteral("shops-esthar.png"),
    QStringLiteral("shops-esthar.png"),
    QStringLiteral("shops-esthar.png"),
};

GarrowManager::GarrowManager(const QString& resource_folder)
{
    // Any error from reading or parsing the list propagates out of the constructor, which
    // GarrowShop catches and shows instead of its editor.
    const QString path = QDir(resource_folder).filePath(ITEM_LIST_FILE);
    m_item_values = parse_item_list(read_whole_file(path), path);
    // The parser rejects duplicate ids, so each id maps to exactly one position and insert never
    // overwrites one.
    for (qsizetype i = 0; i < m_item_values.size(); ++i)
        m_item_index.insert(m_item_values[i].id, i);
}

QList<GarrowManager::ItemEntry> GarrowManager::parse_item_list(const QByteArray& text, const QString& source)
{
    // UTF-8 on every system: Windows' 8-bit code page would read another list than Linux does.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    // One line break after the last entry is what most editors leave; it ends the list, it is no entry.
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QList<ItemEntry> items;
    QHash<uint, int> line_of_id;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Lines ending in "\r\n" are split at "\n" only, so the carriage return is dropped here.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const auto fail = [&](const QString& what) {
            return ValueError(QStringLiteral("Malformed item list %1, line %2: %3").arg(source).arg(i + 1).arg(what));
        };
        if (line.isEmpty())
            throw fail(QStringLiteral("empty line"));
        // Only the first "<" separates the id from the name: in "1A<Name<" the id text is "1A" and
        // the rest belongs to the name.
        const qsizetype separator = line.indexOf(QLatin1Char('<'));
        if (separator < 0)
            throw fail(QStringLiteral("no \"<\" between the id and the name in \"%1\"").arg(line));
        const QString id_text = line.left(separator).trimmed();
        bool ok = false;
        // Base 16: "1A" reads as 26, while "100" reads as 256 and is rejected below as wider than
        // one byte.
        const uint id = id_text.toUInt(&ok, 16);
        if (!ok)
            throw fail(QStringLiteral("the id \"%1\" is not a hexadecimal number").arg(id_text));
        if (id > 0xFF)
            throw fail(QStringLiteral("the id %1 does not fit in one byte").arg(id_text));
        // line_of_id keeps 1-based line numbers, so the error for a repeated id names both lines.
        if (line_of_id.contains(id))
            throw fail(QStringLiteral("the id %1 is already given on line %2").arg(id_text).arg(line_of_id[id]));
        line_of_id.insert(id, i + 1);
        // The name is the text between the first and the second "<".
        const QString name = line.mid(separator + 1).section(QLatin1Char('<'), 0, 0);
        // Without a second "<", the whole rest of the line is the name; the name is not trimmed
        // and may be empty, as in "1A<<".
        items.append({static_cast<uint8_t>(id), name});
    }
    if (items.isEmpty())
        throw ValueError(QStringLiteral("Malformed item list %1: it holds no item").arg(source));
    return items;
}

QString GarrowManager::unknown_item_name(int id)
{
    // The id is written in decimal: id 200 gives "200:UNKNOWN", the same text for the combo choice
    // and for item_name.
    return QStringLiteral("%1:UNKNOWN").arg(id);
}

QString GarrowManager::item_name(int id) const
{
    const auto found = m_item_index.constFind(id);
    return found == m_item_index.cend() ? unknown_item_name(id) : m_item_values[*found].name;
}

GarrowManager::ShopList GarrowManager::decode(const QByteArray& data) const
{
    // Shorter data throws before anything is built; longer data is accepted, and its extra bytes
    // are not decoded.
    if (data.size() < SHOP_DATA_SIZE)
        throw ValueError(QStringLiteral("A shop file holds at least %1 bytes, this one %2")
                             .arg(SHOP_DATA_SIZE)
                             .arg(data.size()));
    ShopList shops{};
    for (int s = 0; s < NB_SHOP; ++s) {
        for (int i = 0; i < NB_ITEM_PER_SHOP; ++i) {
            // Shop s starts at byte s × 32. For shop 2, entry 5: 2×16×2 + 5×2 = 74, so the id is
            // at 74 and the rare byte at 75.
            const qsizetype pos = static_cast<qsizetype>(s) * NB_ITEM_PER_SHOP * NB_BYTE_PER_ITEM + i * NB_BYTE_PER_ITEM;
            const auto id = static_cast<uint8_t>(data[pos]);
            const auto rare = static_cast<uint8_t>(data[pos + 1]);
            // Unknown ids and unexpected rare bytes are only logged and kept, so a save writes
            // them back as read. Logged shops count from 0, entries from 1.
            if (!has_item(id))
                quillane_log(QStringLiteral("Unknown item id %1 in shop %2, entry %3").arg(id).arg(s).arg(i + 1));
            if (rare != Shop::RARE_BYTE && rare != Shop::NOT_RARE_BYTE)
                quillane_log(QStringLiteral("Unexpected rarity %1 in shop %2, entry %3").arg(rare).arg(s).arg(i + 1));
            shops[static_cast<size_t>(s)].item[static_cast<size_t>(i)] = id;
            shops[static_cast<size_t>(s)].rare_byte[static_cast<size_t>(i)] = rare;
        }
    }
    return shops;
}

void GarrowManager::read_shop_file(const QString& path)
{
    if (path.isEmpty())
        return;
    load_shop_data(read_whole_file(path));
    // Reached only when load_shop_data returned, so a failed decode keeps the old path too.
    m_file_path = path;
}

void GarrowManager::load_shop_data(const QByteArray& data)
{
    // decode builds the shops in a temporary and throws before either assignment, so a failed
    // decode leaves both members as they were.
    m_shop_info = decode(data);
    m_shop_file_data = data;
}

void GarrowManager::analyze_shop_file()
{
    // Replaces the shops with the held bytes, dropping edits made since the last read or write.
    // While fewer than 640 bytes are held, as before any read, decode throws.
    m_shop_info = decode(m_shop_file_data);
}

QByteArray GarrowManager::shop_data() const
{
    QByteArray out = m_shop_file_data;
    // Only held bytes shorter than 640 are padded, with zeros. This happens only when no file was
    // read, since decode never accepts shorter data.
    if (out.size() < SHOP_DATA_SIZE)
        out.resize(SHOP_DATA_SIZE, '\0');
    for (int s = 0; s < NB_SHOP; ++s) {
        const Shop& shop = m_shop_info[static_cast<size_t>(s)];
        for (int i = 0; i < NB_ITEM_PER_SHOP; ++i) {
            const qsizetype pos = static_cast<qsizetype>(s) * NB_ITEM_PER_SHOP * NB_BYTE_PER_ITEM + i * NB_BYTE_PER_ITEM;
            out[pos] = static_cast<char>(shop.item[static_cast<size_t>(i)]);
            out[pos + 1] = static_cast<char>(shop.rare_byte[static_cast<size_t>(i)]);
        }
    }
    return out;
}

void GarrowManager::write_shop_file(const QString& path)
{
    const QString target = path.isEmpty() ? m_file_path : path;
    if (target.isEmpty())
        throw ValueError(QStringLiteral("No shop file is open"));
    // The data is encoded before writing and stored only after write_file_atomically returns, so a
    // failed write keeps the last good bytes. Writing to another path does not change m_file_path.
    const QByteArray data = shop_data();
    write_file_atomically(target, data);
    m_shop_file_data = data;
}

#pragma once
// A card table small enough to read: three cards (and the card back) in card.json, the menu table
// at 0x100 and the card game's table at 0x400 of a 0x500-byte executable, French shifted by 0x100.
#include "quillanefolder.h"
#include "testsupport.h"

#include <QJsonArray>

namespace testsupport {

// Card 0 shows the bytes of a full record, card 2 an element byte card.json lacks (0x2A), and
// every record holds FF in bytes 6 and 7, which the patch writes as zero.
inline QByteArray card_records()
{
    return hex("01 05 0A 02 04 0D FF FF  0A 0A 0A 0A 80 FF FF FF  03 03 03 03 2A 07 FF FF");
}

inline void prepare_card_folder(QuillaneFolder& folder)
{
    QJsonObject cards = folder.read_json(QStringLiteral("card.json"));
    QJsonArray infos = cards.value(QLatin1String("card_info")).toArray();
    if (infos.size() < 4)
        return; // the copy failed; the test's validity check reports it
    QJsonArray kept;
    for (int i = 0; i < 3; ++i) {
        QJsonObject info = infos[i].toObject();
        info[QStringLiteral("name_sundrel")] = info.value(QLatin1String("name")).toString() + QStringLiteral(" (S)");
        kept.append(info);
    }
    kept.append(infos.last()); // the card back
    cards[QStringLiteral("card_info")] = kept;
    folder.write_json(QStringLiteral("card.json"), cards);
    folder.set_exe_values(QStringLiteral("card_data_offset"),
                          {{QStringLiteral("eng_menu"), 0x100}, {QStringLiteral("eng_game_data"), 0x400}, {QStringLiteral("fr_offset"), 0x100}});
}

// The executable with the card table at `menu` (the game's copy is left zero).
inline QByteArray card_exe(qint64 menu = 0x100)
{
    return bytes_with(0x500, {{menu, card_records()}});
}

} // namespace testsupport

#pragma once
// The card value table of a game executable: read at the menu table's position for the chosen
// language, edited as Card objects, and exported as a patch text that writes both of the
// executable's copies of the table into the running game's memory. The executable is never written.
#include "card.h"
#include "hexpatch.h"

#include <QJsonArray>
#include <QStringList>
#include <vector>

class GameData;

class CardManager {
public:
    static constexpr qint64 GENERAL_OFFSET = 0x400000;
    static inline const QStringList LANG_LIST{QStringLiteral("en"), QStringLiteral("fr")};
    static inline const QStringList MOD_LIST{QStringLiteral("Original"), QStringLiteral("Vadido (Varnick)"),
                                             QStringLiteral("Sundrel (Pemberly)")};

    // The store must have its card and executable data loaded.
    explicit CardManager(const GameData& game_data);

    // 0 for "en"; otherwise card_data_offset's "<lang>_offset" (logged and 0 when missing).
    static qint64 lang_offset(const GameData& game_data, const QString& lang);
    // The languages of LANG_LIST whose table positions exe.json gives.
    static QStringList available_languages(const GameData& game_data);
    // Whether exe.json lists the language in confirmed_languages.
    static bool is_language_confirmed(const GameData& game_data, const QString& lang);

    // card_info's length minus the card back.
    int card_count() const;
    qint64 menu_offset(const QString& lang) const;
    qint64 game_data_offset(const QString& lang) const;

    // Replaces the cards with the table of `exe`; a file too short for the table is a ValueError
    // and leaves the cards as they were.
    void load_exe(const QByteArray& exe, const QString& lang, int mod = 0, int size = 64);
    void load_file(const QString& path, const QString& lang, int mod = 0, int size = 64);
    bool is_loaded() const { return m_loaded; }

    std::vector<Card>& cards() { return m_cards; }
    const std::vector<Card>& cards() const { return m_cards; }
    void change_card_mod(int mod, int size);

    HexPatch patch(const QString& lang) const;

    // What reading a patch back changed, and what of it the table could not take.
    struct PatchReport {
        int cards_changed = 0;
        QStringList notes; // one sentence each: bytes kept out of the table, and why
    };
    // Takes the values a patch text (as save_hext writes it, or any patch touching the table) writes
    // into the menu card table of `lang`; where it writes only the card game's copy, that copy's
    // values. Bytes outside both tables, the two record bytes always written as 0, and card game
    // values that differ from the menu table's are left out and named in the notes. A side value
    // above 10 is a ValueError naming its line, and nothing changes. Needs a loaded table.
    PatchReport apply_patch(const QList<HexPatchWrite>& writes, const QString& lang);
    void save_hext(const QString& path, const QString& lang) const; // atomic

    // [{"id", "name", "top", "down", "left", "right", "type", "power"}, ...]
    QJsonArray to_json() const;
    // Takes the values of entries of to_json's shape, matched by id; missing keys keep their value.
    // Every entry is checked before anything changes (ValueError naming the entry).
    void apply_json(const QJsonArray& values);

private:
    const GameData* m_game_data;
    std::vector<Card> m_cards;
    bool m_loaded = false;
};

#pragma once
// One card of the card game: its four side values, element and power as the executable's 8-byte
// record holds them, with its name and picture in the chosen art set.
#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QString>

class GameData;

class Card {
public:
    static constexpr int CARD_DATA_SIZE = 8;

    // `data` holds at least the first six bytes of the record. The store's card data must be loaded.
    Card(const GameData& game_data, int id, const QByteArray& data, int mod = 0, int size = 64);

    int top_value = 0;
    int down_value = 0;
    int left_value = 0;
    int right_value = 0;
    int power_value = 0;

    QImage get_image() const; // the current art set's picture, size x size
    QString get_name() const;
    int get_type_int() const { return m_type; }
    QString get_type_name() const { return m_type_name; }
    int get_id() const { return m_id; }
    const QJsonObject& card_info() const { return m_card_info; }
    const GameData& game_data() const { return *m_game_data; }
    int mod() const { return m_mod; }
    int size() const { return m_size; }

    // Any byte is kept; one that no card_type has is named "<value>:UNKNOWN".
    void set_elemental(int type_id);
    void change_card_mod(int mod, int size);

    // The 8 bytes the patch writes: the six values, then two zeros.
    QByteArray record() const;

    // The name of a type byte, "<value>:UNKNOWN" when card.json has none.
    static QString type_name(const GameData& game_data, int type_id);
    static bool is_known_type(const GameData& game_data, int type_id);

private:
    const GameData* m_game_data;
    int m_id;
    int m_type = 0;
    QString m_type_name;
    QJsonObject m_card_info;
    qsizetype m_info_index = -1; // position in card_info, for the pictures
    int m_mod = 0;
    int m_size = 64;
};

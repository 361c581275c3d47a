#pragma once
// Decodes one animation sequence of a monster file (section 5) into a readable listing: one line per
// command, its op code and parameters in hexadecimal, then what it does, as described by the tables
// of anim_sequence_info.json (GameData::load_anim_sequence_data).
//
// A sequence that ends inside a command's parameters is listed up to its last byte and that line is
// marked "(truncated)"; the decoder never reads past the bytes it was given. An op code without a
// table entry is listed as "Unknown" and decoding goes on with the next byte. The table's required
// entries (op code 0, the three volume entries, the two 0x80 entries) missing is a LookupError.
#include "aidata.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class GameData;

class SequenceAnalyser {
public:
    SequenceAnalyser(const GameData& game_data, const ModelAnimationData& model_anim_data, const QByteArray& sequence);

    // The listing, one line per command, each ending with a line break (empty for an empty sequence).
    const QString& get_text() const { return m_text; }

private:
    void decode();
    QString describe_simple(const QJsonObject& entry, const QList<int>& params) const;
    QString describe_complex(int op_code, const QJsonObject& entry, const QList<int>& params) const;
    QString describe_sound(int op_code, const QJsonObject& entry, const QList<int>& params) const;
    QString describe_value_change(int op_code, const QJsonObject& entry, const QList<int>& params) const;

    const GameData& m_game_data;
    ModelAnimationData m_model_anim_data; // kept with the sequence; not read while decoding
    QByteArray m_sequence;
    QString m_text;
};

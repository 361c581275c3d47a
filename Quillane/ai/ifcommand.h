#pragma once
// The if command (op code 2): its seven bytes (subject, left operand, comparator, 16-bit right
// operand, 16-bit jump distance) <-> the values shown and typed, by the if-condition vocabulary
// of the op code table.
#include "opcodetable.h"

#include <QList>
#include <QString>
#include <QStringList>

// The if-context: what the last attack's id names in a later "last attack" test of the same block.
enum class CurrentIfType { MAGIC = 0,
                           ITEM = 1,
                           GFORCE = 2,
                           SPECIAL_ACTION = 3,
                           NONE = 4 };

namespace aiif {

constexpr int OP_IF = 2;

struct Shown {
    QString raw_text;   // the entry's text with the subject's left and right parts put in
    QStringList params; // subject, left value (when the left part has one), comparator, right value, jump
};

// Decodes the seven bytes. A test of the last command type sets if_type; a test of the last
// attack's id under a known if_type may give pending_attack_name's id in that context's vocabulary
// (bytes 3 and 4 then change). Raises IndexError when fewer than seven bytes are given.
Shown decode(const AIOpcodeTable& table, const AIOpEntry& entry, QList<int>& bytes, CurrentIfType& if_type,
             const QString& pending_attack_name);

// The seven bytes of seven slot texts. A last attack id given by a name that several vocabularies
// may hold is kept in pending_attack_name for the next decoding.
QList<int> encode(const AIOpcodeTable& table, const QStringList& texts, QString& pending_attack_name);

} // namespace aiif

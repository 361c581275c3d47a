#pragma once
// Sequences as the editor and the command line show them: a row's bytes as text, the text read back,
// and the decoded listing of a whole list of sequences.
#include "aidata.h"

#include <QByteArray>
#include <QList>
#include <QString>

class GameData;

class SeqListing {
public:
    // Two-digit lower-case hexadecimal numbers separated by single blanks ("0a 1b").
    static QString row_text(const QByteArray& bytes);
    // Pairs of hexadecimal digits, white space between pairs ignored. Anything else is a ValueError
    // naming the row ("Seq ID 3") and where the text goes wrong.
    static QByteArray row_bytes(const QString& text, int id);
    // For each sequence in order: "--- seq {id} ---", a line break, its decoding, a line break.
    static QString analyze(const GameData& game_data, const ModelAnimationData& model_anim_data,
                           const QList<SeqAnimEntry>& sequences);
};

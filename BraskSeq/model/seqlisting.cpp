/*
 * Converts sequence bytes to and from the editable row text and builds the decoded listing of a
 * list of sequences. For well-formed text, row_bytes reads back what row_text wrote, and analyze
 * runs one SequenceAnalyser per sequence over its data.
 */
#include "seqlisting.h"

#include "quillaneerrors.h"
#include "sequenceanalyser.h"

#include <QStringList>

QString SeqListing::row_text(const QByteArray& bytes)
{
    // toHex with a blank separator gives lower-case pairs, so bytes 0x0A 0x1B become "0a 1b"; no
    // bytes give an empty string.
    return QString::fromLatin1(bytes.toHex(' '));
}

QByteArray SeqListing::row_bytes(const QString& text, int id)
{
    const auto digit = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
    };
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        // Pairs are read back to back, so "0ab1" gives 0a b1, but "0ab" fails at its third
        // character because the lone "b" has no partner.
        if (!digit(text[i]) || i + 1 >= text.size() || !digit(text[i + 1])) {
            const qsizetype start = i;
            // The reported token runs to the next white space, and its position is counted from 1.
            while (i < text.size() && !text[i].isSpace())
                ++i;
            throw ValueError(QStringLiteral("Seq ID %1: \"%2\" (character %3) is not a pair of hexadecimal digits")
                                 .arg(id)
                                 .arg(text.mid(start, i - start))
                                 .arg(start + 1));
        }
        // Two hexadecimal digits always fit a byte (0 to 255).
        out.append(static_cast<char>(text.mid(i, 2).toInt(nullptr, 16)));
        i += 2;
    }
    return out;
}

QString SeqListing::analyze(const GameData& game_data, const ModelAnimationData& model_anim_data,
                            const QList<SeqAnimEntry>& sequences)
{
    QString text;
    // An empty list gives an empty text.
    for (const SeqAnimEntry& sequence : sequences)
        text += QStringLiteral("--- seq %1 ---\n").arg(sequence.id) +
                SequenceAnalyser(game_data, model_anim_data, sequence.data).get_text() + QLatin1Char('\n');
    return text;
}

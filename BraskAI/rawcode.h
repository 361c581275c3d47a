#pragma once
// The raw-code form of an AI section: one line per command, the function name followed by the
// parameter bytes in parentheses ("target(200)"), indented by if level. Turning lines back into
// commands lives here rather than in the code view, so the view only shows text and hands it on.
#include "command.h"
#include "quillaneerrors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class GameData;

// A raw-code line whose values cannot become bytes. The message is rich text for a message box.
class RawCodeError : public ValueError {
public:
    using ValueError::ValueError;
    QString kind() const override { return QStringLiteral("RawCodeError"); }
};

class RawCode {
public:
    static constexpr int IF_INDENT_SIZE = 3;
    static constexpr int IF_OP_ID = 2;
    static constexpr int JUMP_OP_ID = 35;

    struct Line {
        QString func_name;
        QStringList values;
    };

    // Spaces removed; the name is the text before the first "("; values only when the line splits
    // at "(" into exactly two parts (the second, without ")", split at ",").
    static Line parse_line(const QString& line);

    // "0x1F" is hexadecimal, anything else decimal; nullopt when it is no number.
    static std::optional<int> read_with_prefix(const QString& value);

    // One line per command, bytes in decimal or as "0x" + two upper-case digits, then indented.
    static QString write_text(const GameData& game_data, const QList<CommandAnalyser>& commands, bool hex);

    // Prefixes every line with IF_INDENT_SIZE spaces per if level (existing indentation is dropped).
    static QString apply_if_indentation(const GameData& game_data, const QString& text);

    // Rewrites every line with its values in the other base; lines lose their indentation. A value
    // that is no number is left as written.
    static QString change_base(const QString& text, bool hex);

    // Builds one command per non-blank line, values read in the given base, unknown names as stops
    // (without values). RawCodeError (nothing built) for a value that is not a byte in that base, an
    // empty "()", or a number of values other than the function's size.
    static QList<CommandAnalyser> compute(const GameData& game_data, const QString& text, bool hex,
                                          const BattleTextSource& battle_text = {},
                                          const InfoStatSource& info_stat_data = {});
};

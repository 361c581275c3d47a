#pragma once
// One command of a monster's battle AI: its op code and parameter bytes, decoded into a readable
// line with named parameters and the text of the AI code language, and the way back from
// parameter texts to bytes (the parameter codecs of params.h).
#include "decodingcontext.h"
#include "ifcommand.h"
#include "opcodetable.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class GameData;

class CommandAnalyser {
public:
    static inline const QString PARAM_CHAR_LEFT = QStringLiteral("[");
    static inline const QString PARAM_CHAR_RIGHT = QStringLiteral("]");

    // Text appended after one rendered parameter (id = its position in the raw parameters). A
    // rich rendering breaks the line after it when line_break_after is set.
    struct AddedText {
        int id = 0;
        QString text;
        bool line_break_after = false;
    };

    // Whether get_text appends the comment.
    enum class Comment { SHOWN,
                         LEFT_OUT };

    // Byte mode: the parameter bytes are decoded at once. A value that a parameter's list lacks is
    // shown as "UNKNOWN ... <value>" (or its number), which compiles back to the same byte. Raises
    // IndexError for a parameter byte missing because the block ended; the monster reader turns that
    // into GarbageFileError.
    CommandAnalyser(int op_id, const QList<int>& op_code, const GameData& game_data,
                    BattleTextSource battle_text = {}, InfoStatSource info_stat_data = {}, int line_index = 0,
                    CurrentIfType current_if_type = CurrentIfType::NONE, const QString& comment = QString());

    // The same, for one command of many decoded together (a monster's code blocks): the op code
    // table, the monster data sources and what the commands build from them are taken from the
    // context, so they are worked out once for all the commands.
    CommandAnalyser(int op_id, const QList<int>& op_code, CommandDecodingContext& context, int line_index = 0,
                    CurrentIfType current_if_type = CurrentIfType::NONE, const QString& comment = QString());

    // Text mode: one parameter text per parameter byte, in byte order (for the if command the seven
    // slots the compiler prepares). The texts are converted to bytes; the command shows no text
    // until it is decoded again (compute_op_data). Raises the parameter errors of the AI code error
    // family, or ParamConversionError for a text that its type cannot convert.
    static CommandAnalyser from_text(int op_id, const QStringList& param_texts, const GameData& game_data,
                                     BattleTextSource battle_text = {}, InfoStatSource info_stat_data = {},
                                     int line_index = 0, CurrentIfType current_if_type = CurrentIfType::NONE,
                                     const QString& comment = QString());

    // Live views over a monster's texts (any list of objects with get_str()) and its info record
    // (anything with abilities_low/med/high). The monster must outlive the commands.
    template <class TextList>
    static BattleTextSource battle_text_source(const TextList* texts)
    {
        return [texts]() {
            QStringList out;
            if (texts)
                for (const auto& text : *texts)
                    out.append(text.get_str());
            return out;
        };
    }
    template <class Record>
    static InfoStatSource info_stat_source(const Record* record)
    {
        return [record]() {
            if (!record)
                return MonsterAbilityLists{};
            return MonsterAbilityLists{record->abilities_low, record->abilities_med, record->abilities_high};
        };
    }

    int get_id() const { return m_op_id; }
    const QList<int>& get_op_code() const { return m_op_code; }
    int get_size() const { return m_size; }
    int get_jump_value() const { return m_jump_value; }
    CurrentIfType get_current_if_type() const { return m_current_if_type; }
    // The rendered parameter values, in text order.
    const QStringList& get_text_param() const { return m_raw_parameters; }
    const QString& get_comment() const { return m_comment; }
    void set_comment(const QString& comment) { m_comment = comment; }
    int get_if_index() const { return m_if_index; }
    const QList<AddedText>& get_added_texts() const { return m_added_texts; }
    const QString& get_raw_text() const { return m_raw_text; }
    // The monster data the command reads at every decoding.
    const BattleTextSource& battle_text() const { return m_battle_text; }
    const InfoStatSource& info_stat_data() const { return m_info_stat_data; }

    // Plain text, or with for_code the text of the AI code language (values in brackets).
    QString get_text(bool with_size = true, bool raw = false, bool for_code = false,
                     Comment comment = Comment::SHOWN) const;
    // The line get_text makes, from the given table text and parameter texts (one per shown
    // parameter, as the caller wants them drawn): the placeholders filled unless raw, then the size
    // and the comment as asked; a line of code loses the table's line breaks.
    QString compose_text(const QString& text, const QStringList& params, bool with_size, bool raw, bool for_code,
                         Comment comment) const;

    // New op code with all-zero parameter bytes, decoded.
    void set_op_id(int op_id);
    void set_op_code(const QList<int>& op_code);
    // Sets the if-context, decodes, and returns the if-context for the next command of the block.
    CurrentIfType compute_op_data(CurrentIfType current_if_type);
    // Decodes again with the current if-context: edits of the monster's texts and tables show.
    void refresh();
    void set_if_index(int if_index) { m_if_index = if_index; }
    void reset_data();

    // The low bit_length bits of value read as a signed number.
    static int twos_complement(int value, int bit_length);
    // The unsigned 16-bit form of a signed value (value modulo 65536).
    static int twos_complement_opposite_16bit(int value);

    // Public state read by the editors, the compiler and the workbook export.
    int line_index = 0;
    const GameData* game_data = nullptr;

    // The op code table this command decodes with.
    const AIOpcodeTable& table() const { return *m_table; }

private:
    struct TextModeTag {};
    CommandAnalyser(TextModeTag, int op_id, const GameData& game_data, BattleTextSource battle_text,
                    InfoStatSource info_stat_data, int line_index, CurrentIfType current_if_type,
                    const QString& comment);

    void refresh_table();
    // The entry of the op id, else the unknown command's (logged); LookupError without either.
    const AIOpEntry& lookup_entry() const;
    void analyse_loaded_data();
    // Decodes with the current table; the context supplies the monster data.
    void decode(CommandDecodingContext& context);
    void analyse_simple(const AIOpEntry& entry, CommandDecodingContext& context);
    void analyse_jump(const AIOpEntry& entry);
    void analyse_element(const AIOpEntry& entry);
    void analyse_if(const AIOpEntry& entry);
    int byte_at(int position) const;

    // Text mode.
    void convert_from_text(const QStringList& texts);
    QList<int> convert_simple(const AIOpEntry& entry, const QStringList& texts);

    std::shared_ptr<const AIOpcodeTable> m_table;
    int m_op_id = 0;
    QList<int> m_op_code;
    BattleTextSource m_battle_text;
    InfoStatSource m_info_stat_data;
    QString m_comment;
    CurrentIfType m_current_if_type = CurrentIfType::NONE;
    int m_jump_value = 0;
    int m_size = 0;
    QString m_raw_text;
    QStringList m_raw_parameters;
    QList<AddedText> m_added_texts;
    int m_if_index = 0;
    // A name compiled for "the last attack's id" (if subject 10, left byte 4) that several
    // vocabularies may hold ("Fire" is a magic and a special action): the first decoding under a
    // known if-context takes the id from that context's vocabulary.
    QString m_pending_attack_name;
};

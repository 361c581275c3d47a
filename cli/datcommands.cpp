// Group "dat": monster battle files (c0mNNN.dat) from the command line.
#include "clicommand.h"
#include "monstercli.h"
#include "orderedjson.h"

#include <utility>

namespace {

// Each ability entry becomes an object with the keys type, animation and id, in that order. Each
// field is widened to qint64 before it is stored, and an empty list gives an empty array.
OrderedJson abilities_json(const QList<AbilityEntry>& entries)
{
    OrderedJson out = OrderedJson::array();
    for (const AbilityEntry& entry : entries)
        out.append(OrderedJson::object()
                       .add(QStringLiteral("type"), OrderedJson::number(static_cast<qint64>(entry.type)))
                       .add(QStringLiteral("animation"), OrderedJson::number(static_cast<qint64>(entry.animation)))
                       .add(QStringLiteral("id"), OrderedJson::number(static_cast<qint64>(entry.id))));
    return out;
}

// Used for the magic, mug and drop lists of the record. Each entry becomes an object with the keys
// "ID" (capitalised, as written here) and "value".
OrderedJson pairs_json(const QList<DrawEntry>& entries)
{
    OrderedJson out = OrderedJson::array();
    for (const DrawEntry& entry : entries)
        out.append(OrderedJson::object()
                       .add(QStringLiteral("ID"), OrderedJson::number(static_cast<qint64>(entry.ID)))
                       .add(QStringLiteral("value"), OrderedJson::number(static_cast<qint64>(entry.value))));
    return out;
}

// Adds one key per element of flags.bits, in the order bits holds them. The pair's first member is
// the key and its second member, widened to qint64, is the value.
OrderedJson flags_json(const ByteFlags& flags)
{
    OrderedJson out = OrderedJson::object();
    for (const auto& bit : flags.bits)
        out.add(bit.first, OrderedJson::number(static_cast<qint64>(bit.second)));
    return out;
}

// The record in file order, under the layout table's key names.
OrderedJson info_stat_json(const InfoStat& info)
{
    // The key names come from the shared layout table and are matched to the values below by
    // position only. Adding, removing or reordering a record field therefore means editing this
    // list and the table together, or every later key gets the wrong value.
    const QStringList& keys = AIData::instance().SECTION_INFO_STAT_DICT_KEYS;
    const QList<OrderedJson> values{
        OrderedJson::string(info.monster_name.get_str()),
        OrderedJson::numbers(info.hp), OrderedJson::numbers(info.str), OrderedJson::numbers(info.vit),
        OrderedJson::numbers(info.mag), OrderedJson::numbers(info.spr), OrderedJson::numbers(info.spd),
        OrderedJson::numbers(info.eva),
        abilities_json(info.abilities_low), abilities_json(info.abilities_med), abilities_json(info.abilities_high),
        OrderedJson::number(static_cast<qint64>(info.med_lvl)), OrderedJson::number(static_cast<qint64>(info.high_lvl)),
        flags_json(info.byte_flag_0), flags_json(info.byte_flag_1),
        OrderedJson::numbers(info.card), OrderedJson::numbers(info.devour),
        flags_json(info.byte_flag_2), flags_json(info.byte_flag_3),
        OrderedJson::number(static_cast<qint64>(info.extra_xp)), OrderedJson::number(static_cast<qint64>(info.xp)),
        pairs_json(info.low_lvl_mag), pairs_json(info.med_lvl_mag), pairs_json(info.high_lvl_mag),
        pairs_json(info.low_lvl_mug), pairs_json(info.med_lvl_mug), pairs_json(info.high_lvl_mug),
        pairs_json(info.low_lvl_drop), pairs_json(info.med_lvl_drop), pairs_json(info.high_lvl_drop),
        OrderedJson::number(info.mug_rate), OrderedJson::number(info.drop_rate),
        OrderedJson::number(static_cast<qint64>(info.padding)), OrderedJson::number(static_cast<qint64>(info.ap)),
        OrderedJson::numbers(info.renzokuken), OrderedJson::numbers(info.elem_def), OrderedJson::numbers(info.status_def)};
    // Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so in such builds the loop below
    // depends on the two lists having been kept the same length.
    Q_ASSERT(values.size() == keys.size());
    OrderedJson out = OrderedJson::object();
    // Key i is paired with value i, so the object lists the fields in the table's order.
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.add(keys[i], values[i]);
    return out;
}

// Assembles the full dump. Its top-level keys are origin_file_name, header, sequences, info_stat,
// battle_text and ai, in the order they are added at the end.
OrderedJson monster_json(const MonsterAnalyser& monster)
{
    OrderedJson header = OrderedJson::object();
    header.add(QStringLiteral("nb_section"), OrderedJson::number(monster.header_data.nb_section))
        .add(QStringLiteral("section_pos"), OrderedJson::numbers(monster.header_data.section_pos))
        .add(QStringLiteral("file_size"), OrderedJson::number(monster.header_data.file_size));

    OrderedJson sequences = OrderedJson::array();
    // The sequence bytes are not decoded here. Each sequence keeps its id, and its raw bytes
    // become a hex string with two characters per byte; for example, the bytes 0x0A 0xFF become
    // "0aff".
    for (const SeqAnimEntry& entry : monster.seq_animation_data.seq_animation_data)
        sequences.append(OrderedJson::object()
                             .add(QStringLiteral("id"), OrderedJson::number(static_cast<qint64>(entry.id)))
                             .add(QStringLiteral("data"), OrderedJson::string(QString::fromLatin1(entry.data.toHex()))));

    OrderedJson texts = OrderedJson::array();
    for (const FF8Text& text : monster.battle_script_data.battle_text)
        texts.append(OrderedJson::string(text.get_str()));

    OrderedJson ai = OrderedJson::array();
    // Exactly NB_AI_SECTION blocks are always emitted. value(j) is used instead of an index, so a
    // section missing from ai_data gives an empty block and is not skipped.
    for (int j = 0; j < MonsterAnalyser::NB_AI_SECTION; ++j) {
        OrderedJson block = OrderedJson::array();
        // Each command keeps its opcode id, its parameter numbers and its text from
        // get_text(false).
        for (const CommandAnalyser& command : monster.battle_script_data.ai_data.value(j))
            block.append(OrderedJson::object()
                             .add(QStringLiteral("op_id"), OrderedJson::number(static_cast<qint64>(command.get_id())))
                             .add(QStringLiteral("params"), OrderedJson::numbers(command.get_op_code()))
                             .add(QStringLiteral("text"), OrderedJson::string(command.get_text(false))));
        // The block is moved into the result, and a new empty block is made on the next pass of
        // the loop.
        ai.append(std::move(block));
    }

    OrderedJson out = OrderedJson::object();
    out.add(QStringLiteral("origin_file_name"), OrderedJson::string(monster.origin_file_name))
        .add(QStringLiteral("header"), std::move(header))
        .add(QStringLiteral("sequences"), std::move(sequences))
        .add(QStringLiteral("info_stat"), info_stat_json(monster.info_stat_data))
        .add(QStringLiteral("battle_text"), std::move(texts))
        .add(QStringLiteral("ai"), std::move(ai));
    return out;
}

// Implements "dat dump FILE" and prints one JSON document on standard output.
class DatDumpCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("dat"); }
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override
    {
        return QStringLiteral("Print a monster file's header, sequences, record, battle texts and AI code as JSON");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // json is declared outside the inner scope. That scope ends the diagnostics object and the
        // loaded monster before anything is printed, so whatever DiagnosticsOnStderr sets up is
        // over before stdout gets the JSON.
        QString json;
        {
            DiagnosticsOnStderr diagnostics;
            GameData& game_data = monster_game_data(context);
            MonsterAnalyser monster(game_data);
            // args[0] exists because main has already checked that exactly positional_count()
            // arguments were given.
            load_monster(monster, game_data, args[0]);
            json = monster_json(monster).to_text();
        }
        // The JSON text is printed followed by a single newline.
        cli_out(json + QLatin1Char('\n'));
        return 0;
    }
};

// Implements "dat roundtrip IN OUT". It loads IN through the same path as dump and writes the
// decoded data to OUT with the analyser's own writer. Unlike dump, it sets up no
// DiagnosticsOnStderr.
class DatRoundtripCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("dat"); }
    QString name() const override { return QStringLiteral("roundtrip"); }
    QString description() const override
    {
        return QStringLiteral("Load and decode a monster file, then write it unchanged to OUT");
    }
    QString arguments_syntax() const override { return QStringLiteral("IN OUT"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        // The writer is given game_data as well as the output path.
        monster.write_data_to_file(game_data, args[1]);
        return 0;
    }
};

// These namespace-scope objects are constructed before main runs. main reaches commands only
// through CliRegistry::instance().create_all(), so these objects are what make both dat commands
// selectable.
const CliRegistrar<DatDumpCommand> dump_registrar;
const CliRegistrar<DatRoundtripCommand> roundtrip_registrar;

} // namespace

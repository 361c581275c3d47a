// Group "seq": a monster's animation sequences from the command line (decoding and XML exchange).
#include "clicommand.h"
#include "monstercli.h"

#include "seqlisting.h"
#include "seqxml.h"

namespace {

// The monster reference lists and the sequence tables.
GameData& sequence_game_data(CliContext& context)
{
    // monster_game_data loads the reference lists only while ai_data_json is empty. The sequence
    // tables are added on the same test of their own JSON, so a second call in one context loads
    // nothing again.
    GameData& game_data = monster_game_data(context);
    if (game_data.anim_sequence_data_json.isEmpty())
        game_data.load_anim_sequence_data();
    return game_data;
}

// Prints the sequence listing; unlike export-xml and import-xml it needs the sequence tables, so
// it loads through sequence_game_data.
class SeqAnalyzeCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("seq"); }
    QString name() const override { return QStringLiteral("analyze"); }
    QString description() const override
    {
        return QStringLiteral("Print the decoding of every animation sequence of a monster file");
    }
    QString arguments_syntax() const override { return QStringLiteral("DAT"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // The listing is built inside the inner block, so the diagnostics object, the game-data
        // reference and the monster are all destroyed before anything reaches standard output.
        QString text;
        {
            DiagnosticsOnStderr diagnostics;
            GameData& game_data = sequence_game_data(context);
            MonsterAnalyser monster(game_data);
            load_monster(monster, game_data, args[0]);
            // The decoding reads the monster's model animation data as well as its sequence list;
            // both come from the same loaded file.
            text = SeqListing::analyze(game_data, monster.model_animation_data,
                                       monster.seq_animation_data.seq_animation_data);
        }
        cli_out(text);
        return 0;
    }
};

class SeqExportXmlCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("seq"); }
    QString name() const override { return QStringLiteral("export-xml"); }
    QString description() const override
    {
        return QStringLiteral("Write the animation sequences of a monster file to an XML file");
    }
    QString arguments_syntax() const override { return QStringLiteral("DAT XML"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // Export and import load only the monster reference lists, not the sequence tables: the
        // XML exchange works on the sequence list as loaded.
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        // Only the inner sequence list is written; the rest of the monster file goes nowhere.
        SeqXml::write_file(monster.seq_animation_data.seq_animation_data, args[1]);
        return 0;
    }
};

class SeqImportXmlCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("seq"); }
    QString name() const override { return QStringLiteral("import-xml"); }
    QString description() const override
    {
        return QStringLiteral("Replace the animation sequences of a monster file by those of an XML file, "
                              "written to OUT");
    }
    QString arguments_syntax() const override { return QStringLiteral("DAT XML OUT"); }
    int positional_count() const override { return 3; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        // Checked whole first; OUT is written atomically, so any failure leaves it untouched.
        monster.seq_animation_data.seq_animation_data = SeqXml::read_file(args[1]);
        monster.write_data_to_file(game_data, args[2]);
        return 0;
    }
};

// One namespace-scope registrar per command class. No other code in this file names the command
// classes.
const CliRegistrar<SeqAnalyzeCommand> analyze_registrar;
const CliRegistrar<SeqExportXmlCommand> export_registrar;
const CliRegistrar<SeqImportXmlCommand> import_registrar;

} // namespace

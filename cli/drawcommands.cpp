// Group "draw": the draw point table of a game executable, its CSV file and its patch text.
#include "clicommand.h"
#include "monstercli.h"
#include "orderedjson.h"

#include "drawmanager.h"
#include "gamedata.h"

namespace {

// The field, exe, magic and draw data are loaded in this order only when draw_data_json is still
// empty. A second call in the same run reuses what the first loaded; if the loads leave
// draw_data_json empty, every call runs all four again.
GameData& draw_game_data(CliContext& context)
{
    GameData& game_data = context.game_data();
    if (game_data.draw_data_json.isEmpty()) {
        game_data.load_field_data();
        game_data.load_exe_data();
        game_data.load_magic_data();
        game_data.load_draw_data();
    }
    return game_data;
}

// Implements "draw dump EXE". It prints one JSON record per draw point, with its id, its magic as
// both an index and a name, two boolean flags and its location.
class DrawDumpCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("draw"); }
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override { return QStringLiteral("Print the draw points of a game executable as JSON"); }
    QString arguments_syntax() const override { return QStringLiteral("EXE"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // Held for the whole command, so it covers both loading the executable and building the
        // output.
        const DiagnosticsOnStderr diagnostics;
        DrawManager draws(draw_game_data(context));
        draws.load_file(args[0]);
        OrderedJson out = OrderedJson::array();
        // Draw points are emitted in the order draws() returns them.
        for (const Draw& draw : draws.draws())
            out.append(OrderedJson::record()
                           .add(QStringLiteral("id"), OrderedJson::number(qint64(draw.get_id())))
                           .add(QStringLiteral("magic_index"), OrderedJson::number(qint64(draw.magic_index)))
                           .add(QStringLiteral("magic"), OrderedJson::string(draw.get_magic_name()))
                           .add(QStringLiteral("high_yield"), OrderedJson::boolean(draw.high_yield))
                           .add(QStringLiteral("refill"), OrderedJson::boolean(draw.refill))
                           .add(QStringLiteral("location"), OrderedJson::string(draw.get_location())));
        // The array is printed as one text followed by a newline.
        cli_out(out.to_text() + QLatin1Char('\n'));
        return 0;
    }
};

// Implements "draw export-csv EXE CSV". It reads the draw table from the executable and writes it
// to the CSV path, with nothing printed on success.
class DrawExportCsvCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("draw"); }
    QString name() const override { return QStringLiteral("export-csv"); }
    QString description() const override { return QStringLiteral("Write the draw points of a game executable as the editor's CSV"); }
    QString arguments_syntax() const override { return QStringLiteral("EXE CSV"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        const DiagnosticsOnStderr diagnostics;
        DrawManager draws(draw_game_data(context));
        draws.load_file(args[0]);
        draws.export_csv(args[1]);
        return 0;
    }
};

// Implements "draw hext": the input comes from exactly one of --exe or --csv, and the single
// positional argument is the output file.
class DrawHextCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("draw"); }
    QString name() const override { return QStringLiteral("hext"); }
    QString description() const override
    {
        return QStringLiteral("Write the draw point patch text from a game executable or from the editor's CSV");
    }
    QString arguments_syntax() const override { return QStringLiteral("(--exe EXE | --csv CSV) OUT.hext"); }
    // Only OUT.hext is positional, because the input path is given through one of the two options.
    int positional_count() const override { return 1; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("exe"), QStringLiteral("Game executable to read"), QStringLiteral("EXE")});
        parser.addOption({QStringLiteral("csv"), QStringLiteral("Draw point CSV to read"), QStringLiteral("CSV")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        const bool from_exe = parser.isSet(QStringLiteral("exe")), from_csv = parser.isSet(QStringLiteral("csv"));
        // The comparison catches both bad cases at once. With neither option both flags are false;
        // with both options, for example "--exe a --csv b", both are true. Either way main turns
        // the CliUsageError into the usage text and exit code 2.
        if (from_exe == from_csv)
            throw CliUsageError(QStringLiteral("give exactly one of --exe and --csv"));
        const DiagnosticsOnStderr diagnostics;
        DrawManager draws(draw_game_data(context));
        // The executable is read with load_file and the CSV with import_csv; both fill the same
        // DrawManager, which save_hext then writes.
        if (from_exe)
            draws.load_file(parser.value(QStringLiteral("exe")));
        else
            draws.import_csv(parser.value(QStringLiteral("csv")));
        draws.save_hext(args[0]);
        return 0;
    }
};

// Registering these three objects is what makes each draw command reachable from main.
const CliRegistrar<DrawDumpCommand> dump_registrar;
const CliRegistrar<DrawExportCsvCommand> export_csv_registrar;
const CliRegistrar<DrawHextCommand> hext_registrar;

} // namespace

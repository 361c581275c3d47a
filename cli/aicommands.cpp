// Group "ai": a monster's battle AI as BraskAI code from the command line.
#include "clicommand.h"
#include "monstercli.h"

#include "markdown.h"
#include "atomicfile.h"
#include "codeanalyser.h"
#include "daterrors.h"

namespace {

// Compilation errors go to standard error, one plain message per line.
bool report_code_errors(const aisyntax::Diagnostics& diagnostics)
{
    // Every diagnostic is printed first. The return value tells whether any were listed.
    for (const aisyntax::Diagnostic& diagnostic : diagnostics)
        cli_err(diagnostic.plain + QLatin1Char('\n'));
    return !diagnostics.isEmpty();
}

// Runs a compilation step, handing it the list of diagnostics to fill. Returns false, after
// reporting them, when the step raised an AI code error or listed any.
template <class Step>
bool compile_cleanly(Step step)
{
    aisyntax::Diagnostics diagnostics;
    try {
        step(diagnostics);
    } catch (const AICodeError&) {
        // Listed: reported below with the others.
    } catch (...) {
        // Any other exception is passed on, but only after the diagnostics gathered so far are
        // printed, so those messages are not lost.
        report_code_errors(diagnostics);
        throw;
    }
    // Success means the diagnostics list is empty after the step.
    return !report_code_errors(diagnostics);
}

class AiRenderCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("ai"); }
    QString name() const override { return QStringLiteral("render"); }
    QString description() const override
    {
        return QStringLiteral("Print the BraskAI code of one AI section (0 init, 1 enemy turn, 2 counter-attack, 3 death, "
                              "4 before dying or taking a hit)");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE SECTION"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        // The section is parsed before any file is read.
        const int section = parse_ai_section(args[1]);
        QString code;
        {
            // Scoped block: the data layers log to standard error only while the monster is loaded
            // and rendered. The stream is restored before the code is printed, so standard output
            // carries only the code.
            DiagnosticsOnStderr diagnostics;
            GameData& game_data = monster_game_data(context);
            MonsterAnalyser monster(game_data);
            load_monster(monster, game_data, args[0]);
            code = AIMarkdown::plain_code_from_commands(game_data, monster.battle_script_data.ai_data[section]);
        }
        cli_out(code);
        return 0;
    }
};

class AiCompileCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("ai"); }
    QString name() const override { return QStringLiteral("compile"); }
    QString description() const override
    {
        return QStringLiteral("Compile BraskAI code into one AI section and write the whole monster to OUT "
                              "(nothing is written when the code has errors)");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE SECTION CODEFILE OUT"); }
    int positional_count() const override { return 4; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        const int section = parse_ai_section(args[1]);
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        // The code file is read as UTF-8.
        const QString code = QString::fromUtf8(read_whole_file(args[2]));
        CodeCommandList commands;
        // commands is set only when the step returns. On errors the command returns 1 before the
        // monster is touched, so OUT is never written.
        if (!compile_cleanly([&](aisyntax::Diagnostics& diagnostics) {
                commands = CodeAnalyser::compute_brask_ai_code_to_command(game_data, monster, code, diagnostics);
            }))
            return 1;
        // The stop-on list is computed from the new commands before they replace the section. The
        // whole monster is then written to OUT with its other sections unchanged, so FILE is only
        // read.
        monster.update_stop_on_list(game_data, commands);
        monster.battle_script_data.ai_data[section] = commands;
        monster.write_data_to_file(game_data, args[3]);
        return 0;
    }
};

class AiExportMdCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("ai"); }
    QString name() const override { return QStringLiteral("export-md"); }
    QString description() const override
    {
        return QStringLiteral("Write the five AI sections of a monster as a Markdown file of BraskAI code");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE MD"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        // All five sections are written to a single Markdown file at MD.
        AIMarkdown::create_md_from_ai_data(args[1], game_data, monster.battle_script_data.ai_data);
        return 0;
    }
};

class AiImportMdCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("ai"); }
    QString name() const override { return QStringLiteral("import-md"); }
    QString description() const override
    {
        return QStringLiteral("Compile the code blocks of a Markdown file into the AI sections, in order, and write "
                              "the whole monster to OUT (nothing is written when the code has errors)");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE MD OUT"); }
    int positional_count() const override { return 3; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        GameData& game_data = monster_game_data(context);
        MonsterAnalyser monster(game_data);
        load_monster(monster, game_data, args[0]);
        const QString md = QString::fromUtf8(read_whole_file(args[1]));
        // ai_data_from_md fills the monster's sections in place. On errors the command returns 1
        // and OUT is not written.
        if (!compile_cleanly([&](aisyntax::Diagnostics& diagnostics) {
                AIMarkdown::ai_data_from_md(md, game_data, CodeMonsterData::of(monster),
                                            monster.battle_script_data.ai_data, diagnostics);
            }))
            return 1;
        monster.write_data_to_file(game_data, args[2]);
        return 0;
    }
};

// Each registrar adds its command's factory to the registry when this file's namespace-scope
// objects are initialised.
const CliRegistrar<AiRenderCommand> render_registrar;
const CliRegistrar<AiCompileCommand> compile_registrar;
const CliRegistrar<AiExportMdCommand> export_registrar;
const CliRegistrar<AiImportMdCommand> import_registrar;

} // namespace

// kelvorn-cli [--quillane_path DIR] [--resource_path DIR] <group> <command> [args]
#include "clicommand.h"

#include "atomicfile.h"
#include "gamedata.h"
#include "kelvornversion.h"
#include "platformfile.h"
#include "quillaneerrors.h"
#include "runtimepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <map>

// The destructor is defined here, where gamedata.h makes GameData a complete type.
// std::unique_ptr<GameData> needs that complete type wherever it is destroyed.
CliContext::~CliContext() = default;

// The GameData is created on the first call, using quillane_path as it is at that moment. main
// sets quillane_path before any command runs, and later changes to the path have no effect.
GameData& CliContext::game_data()
{
    if (!m_game_data)
        m_game_data = std::make_unique<GameData>(quillane_path);
    return *m_game_data;
}

// A function-local static is created on first use, and C++11 makes that first creation
// thread-safe.
CliRegistry& CliRegistry::instance()
{
    static CliRegistry registry;
    return registry;
}

// Each registered factory is called once, so each call returns fresh command objects in the order
// of m_factories.
std::vector<std::unique_ptr<CliCommand>> CliRegistry::create_all() const
{
    std::vector<std::unique_ptr<CliCommand>> out;
    for (const auto& factory : m_factories)
        out.push_back(factory());
    return out;
}

// The text is written as UTF-8 bytes and flushed at once, so output to stdout and stderr appears
// in the order the calls were made.
void cli_out(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void cli_err(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

namespace {

// The std::map sorts the help entries by "group name". If two commands shared a group and name,
// only the last one would be shown.
QString overview(const std::vector<std::unique_ptr<CliCommand>>& commands)
{
    QString text = QStringLiteral(
        "Usage: kelvorn-cli [--quillane_path DIR] [--resource_path DIR] <group> <command> [args]\n\nCommands:\n");
    std::map<QString, QString> lines;
    for (const auto& command : commands)
        lines[command->group() + QLatin1Char(' ') + command->name()] =
            QStringLiteral("  %1 %2 %3\n      %4\n")
                .arg(command->group(), command->name(), command->arguments_syntax(), command->description());
    for (const auto& [key, line] : lines)
        text += line;
    return text;
}

// A set of files whose last save was interrupted between its renames (a killed run) is put right
// before any command reads or writes one of them; what was done goes to standard error.
void recover_named_files(const QCommandLineParser& parser, const QStringList& args)
{
    // Only arguments and option values that name existing files are passed on. An output path that
    // does not exist yet is left out.
    QStringList paths;
    for (const QString& arg : args)
        if (QFileInfo(arg).isFile())
            paths << arg;
    for (const QString& option : parser.optionNames())
        for (const QString& value : parser.values(option))
            if (QFileInfo(value).isFile())
                paths << value;
    const DiagnosticsOnStderr diagnostics;
    for (const QString& message : recover_interrupted_writes(paths))
        cli_err(message + QLatin1Char('\n'));
}

// Usage errors exit with code 2, which keeps them apart from runtime failures, which exit with
// code 1.
int usage_error(const QString& message, const QString& usage)
{
    cli_err(usage + QStringLiteral("\nerror: ") + message + QLatin1Char('\n'));
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvorn-cli"));
    // The same bytes on every system: "\n" is not widened to "\r\n" on Windows.
    set_standard_streams_binary();
    const auto commands = CliRegistry::instance().create_all();

    QCommandLineParser global;
    // Once the first positional argument is seen, everything after it stays positional. This keeps
    // command options, such as -r in "fs list a.fs -r", away from the global parser, which does
    // not know them.
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    global.addOption({QStringLiteral("quillane_path"), QStringLiteral("Quillane path"), QStringLiteral("DIR"),
                      QStringLiteral("Quillane")});
    global.addOption({QStringLiteral("resource_path"), QStringLiteral("Resource path"), QStringLiteral("DIR"),
                      QStringLiteral("Resources")});
    const QCommandLineOption help_option = global.addHelpOption();
    const QCommandLineOption version_option(QStringLiteral("version"), QStringLiteral("Show the version and exit."));
    global.addOption(version_option);
    global.addPositionalArgument(QStringLiteral("group"), QStringLiteral("Command group"));
    global.addPositionalArgument(QStringLiteral("command"), QStringLiteral("Command"));
    // The overview is built before parsing so that every early error can show it.
    const QString usage = overview(commands);
    if (!global.parse(app.arguments()))
        return usage_error(global.errorText(), usage);
    QStringList positional = global.positionalArguments();
    if (global.isSet(version_option)) {
        cli_out(QStringLiteral("kelvorn-cli ") + kelvorn_version_text() + QLatin1Char('\n'));
        return 0;
    }
    // --help with fewer than two positional arguments shows the overview. With a group and a
    // command, it falls through to that command's own help.
    if (global.isSet(help_option) && positional.size() < 2) {
        cli_out(usage);
        return 0;
    }
    if (positional.size() < 2)
        return usage_error(QStringLiteral("a group and a command are required"), usage);

    // If several candidates matched, the last one found would be used.
    CliCommand* command = nullptr;
    for (const auto& candidate : commands)
        if (candidate->group() == positional[0] && candidate->name() == positional[1])
            command = candidate.get();
    if (!command)
        return usage_error(QStringLiteral("unknown command '%1 %2'").arg(positional[0], positional[1]), usage);

    QCommandLineParser parser;
    const QCommandLineOption command_help = parser.addHelpOption();
    command->add_options(parser);
    const QString command_usage = QStringLiteral("Usage: kelvorn-cli %1 %2 %3\n  %4\n")
                                      .arg(command->group(), command->name(), command->arguments_syntax(),
                                           command->description());
    // QCommandLineParser::parse treats the first element as the program name. The program name is
    // therefore put back in front of the arguments left after the group and the command.
    QStringList command_args{app.arguments().first()};
    command_args += positional.mid(2);
    if (!parser.parse(command_args))
        return usage_error(parser.errorText(), command_usage + parser.helpText());
    // The global --help is honoured here too, so "--help fs list" shows the list command's help.
    if (parser.isSet(command_help) || global.isSet(help_option)) {
        cli_out(command_usage + parser.helpText());
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    // A negative positional_count turns the count check off; every other value must match the
    // number of arguments exactly.
    if (command->positional_count() >= 0 && args.size() != command->positional_count())
        return usage_error(QStringLiteral("expected %1 argument(s): %2")
                               .arg(command->positional_count())
                               .arg(command->arguments_syntax()),
                           command_usage);

    CliContext context;
    context.quillane_path = global.value(QStringLiteral("quillane_path"));
    context.resource_path = global.value(QStringLiteral("resource_path"));
    // Without the options, the folders of the working folder (as before) or else those beside the
    // program, so that the command line runs from any folder.
    if (!global.isSet(QStringLiteral("quillane_path")))
        context.quillane_path = resource_path(context.quillane_path);
    if (!global.isSet(QStringLiteral("resource_path")))
        context.resource_path = resource_path(context.resource_path);
    try {
        // Interrupted saves are repaired before run, so the command reads or writes repaired
        // files.
        recover_named_files(parser, args);
        return command->run(parser, args, context);
    } catch (const CliUsageError& error) {
        return usage_error(QString::fromUtf8(error.what()), command_usage);
    } catch (const std::exception& error) {
        cli_err(QStringLiteral("error: ") + QString::fromUtf8(error.what()) + QLatin1Char('\n'));
        return 1;
    }
}

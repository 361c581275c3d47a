// Group "fs": field.fs / world.fs archives through the built-in archive tool.
#include "clicommand.h"

#include "builtinarchivetool.h"
#include "fsarchive.h"
#include "gamedata.h"
#include "percentprogress.h"

#include <functional>

namespace {

// Shared by the archive commands: the tool, with progress as a percentage on standard error.
class FsCommand : public CliCommand {
public:
    // Every subclass is in the "fs" group.
    QString group() const override { return QStringLiteral("fs"); }
    // The default is two positional arguments; list overrides this with one.
    int positional_count() const override { return 2; }

protected:
    static void add_no_backup(QCommandLineParser& parser)
    {
        parser.addOption({QStringLiteral("no-backup"), QStringLiteral("Do not keep the previous archive as *.bak")});
    }
    // Each call builds a new BuiltinArchiveTool over the lazily created GameData of the context
    // and returns it by value. Backups are on unless the caller passes false.
    static BuiltinArchiveTool tool(CliContext& context, bool backup = true)
    {
        BuiltinArchiveTool tool(context.game_data());
        tool.set_backup(backup);
        return tool;
    }
    // Only pack and import-texts register --no-backup and call this.
    static bool backup(const QCommandLineParser& parser) { return !parser.isSet(QStringLiteral("no-backup")); }
    // There is one progress reporter per command object, passed by pointer to the tool's unpack,
    // pack, export and import calls.
    PercentProgress m_progress{PercentProgress::Lines::CHANGES_ONLY};
};

class FsListCommand : public FsCommand {
public:
    QString name() const override { return QStringLiteral("list"); }
    QString description() const override
    {
        return QStringLiteral("List the entries of an archive: size, compression and path (nested archives with -r)");
    }
    QString arguments_syntax() const override { return QStringLiteral("ARCHIVE.fs [-r]"); }
    int positional_count() const override { return 1; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({{QStringLiteral("r"), QStringLiteral("recursive")},
                          QStringLiteral("Also list the entries of nested archives, indented")});
    }
    // Implements "fs list ARCHIVE.fs [-r]". The -r option is registered with both the short and
    // the long name, so isSet("recursive") is true for either spelling.
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext&) override
    {
        const bool recursive = parser.isSet(QStringLiteral("recursive"));
        QString text;
        // A std::function is used instead of a plain lambda so the lambda can call itself for
        // nested archives. It captures text and recursive by reference.
        std::function<void(const FsArchive&, int)> list = [&](const FsArchive& archive, int depth) {
            for (int i = 0; i < archive.entries().size(); ++i) {
                const FsEntry& entry = archive.entries()[i];
                // The line format is: two spaces per nesting level, then the size, the compression
                // name and the path, separated by tabs. For example, a 1024-byte entry at depth 1
                // becomes "  1024\t<compression>\t<path>".
                text += QStringLiteral("%1%2\t%3\t%4\n")
                            .arg(QString(2 * depth, QLatin1Char(' ')))
                            .arg(entry.size)
                            .arg(FsArchive::compression_name(entry.compression), entry.path);
                // Nested archives are descended into only with -r and only when nested_triple(i)
                // yields a value. Their entries follow directly after their parent entry, one
                // level deeper.
                if (recursive)
                    if (const auto nested = archive.nested_triple(i))
                        list(archive.open_nested(*nested), depth + 1);
            }
        };
        // The top archive is listed at depth 0. Everything is collected into text and printed
        // once, so nothing appears until the whole tree has been read.
        list(BuiltinArchiveTool::open(args[0]), 0);
        cli_out(text);
        return 0;
    }
};

class FsUnpackCommand : public FsCommand {
public:
    QString name() const override { return QStringLiteral("unpack"); }
    QString description() const override
    {
        return QStringLiteral("Unpack an archive into a folder; nested archives go to folders of their own "
                              "(with their path list), unless --flat");
    }
    QString arguments_syntax() const override { return QStringLiteral("ARCHIVE.fs DIR [--flat]"); }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("flat"), QStringLiteral("Write nested archives as their three files")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        DiagnosticsOnStderr diagnostics;
        // unpack is called with true unless --flat is given. The tool is made with the default
        // backup setting, since unpack registers no --no-backup option.
        tool(context).unpack(args[0], args[1], !parser.isSet(QStringLiteral("flat")), &m_progress);
        // The confirmation line is printed only after unpack returns.
        cli_out(QStringLiteral("Unpacked %1 to %2\n").arg(args[0], args[1]));
        return 0;
    }
};

class FsPackCommand : public FsCommand {
public:
    QString name() const override { return QStringLiteral("pack"); }
    QString description() const override
    {
        return QStringLiteral("Pack an unpacked folder into an archive (.fs, .fi, .fl); --like keeps a previous "
                              "archive's order, paths and compression");
    }
    QString arguments_syntax() const override { return QStringLiteral("DIR ARCHIVE.fs [--like FS] [--no-backup]"); }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("like"), QStringLiteral("The archive the folder was unpacked from"),
                          QStringLiteral("FS")});
        add_no_backup(parser);
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        DiagnosticsOnStderr diagnostics;
        // The backup setting comes from --no-backup.
        BuiltinArchiveTool builtin = tool(context, backup(parser));
        // set_pack_like is called even when --like is absent; in that case it gets the empty
        // string that QCommandLineParser::value returns.
        builtin.set_pack_like(parser.value(QStringLiteral("like")));
        // The argument order is reversed here: the command line is DIR then ARCHIVE, but pack
        // takes the archive path first.
        builtin.pack(args[1], args[0], &m_progress);
        cli_out(QStringLiteral("Packed %1 into %2\n").arg(args[0], args[1]));
        return 0;
    }
};

class FsExportTextsCommand : public FsCommand {
public:
    QString name() const override { return QStringLiteral("export-texts"); }
    QString description() const override
    {
        return QStringLiteral("Write every text of the archive's .msd and wmsetXX.obj files to a CSV (UTF-8, \"|\")");
    }
    QString arguments_syntax() const override { return QStringLiteral("ARCHIVE.fs CSV"); }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        DiagnosticsOnStderr diagnostics;
        // Reads ARCHIVE.fs and writes CSV; the default backup setting is unused because this
        // command writes no archive.
        tool(context).export_csv(args[0], args[1], &m_progress);
        cli_out(QStringLiteral("Wrote %1\n").arg(args[1]));
        return 0;
    }
};

class FsImportTextsCommand : public FsCommand {
public:
    QString name() const override { return QStringLiteral("import-texts"); }
    QString description() const override
    {
        return QStringLiteral("Put the texts of a CSV back into the archive (every row is checked first; only "
                              "changed files are rewritten)");
    }
    QString arguments_syntax() const override { return QStringLiteral("ARCHIVE.fs CSV [--no-backup]"); }
    void add_options(QCommandLineParser& parser) override { add_no_backup(parser); }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        DiagnosticsOnStderr diagnostics;
        BuiltinArchiveTool builtin = tool(context, backup(parser));
        // last_changed_files() is read after import_csv returns and chooses the message below.
        builtin.import_csv(args[0], args[1], &m_progress);
        // A count of 0 prints "No text changed: X left as it was"; a count of 3, for example,
        // prints "Rewrote 3 file(s) in X".
        cli_out(builtin.last_changed_files() == 0
                    ? QStringLiteral("No text changed: %1 left as it was\n").arg(args[0])
                    : QStringLiteral("Rewrote %1 file(s) in %2\n").arg(builtin.last_changed_files()).arg(args[0]));
        return 0;
    }
};

// Each of the five fs commands is reachable from main only through its registrar here.
const CliRegistrar<FsListCommand> list_registrar;
const CliRegistrar<FsUnpackCommand> unpack_registrar;
const CliRegistrar<FsPackCommand> pack_registrar;
const CliRegistrar<FsExportTextsCommand> export_registrar;
const CliRegistrar<FsImportTextsCommand> import_registrar;

} // namespace

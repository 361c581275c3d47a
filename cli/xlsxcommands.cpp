// Group "xlsx": the spreadsheet tool's batch runs from the command line.
#include "clicommand.h"

#include "braskxlsxmanager.h"
#include "percentprogress.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace {

// Command "xlsx export": a positional count of -1 lets any number of arguments through, so run
// checks itself for a workbook plus at least one monster file.
class XlsxExportCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("xlsx"); }
    QString name() const override { return QStringLiteral("export"); }
    QString description() const override
    {
        return QStringLiteral("Export the statistics of monster files to one workbook (files 0, 127 and above 143 are "
                              "skipped)");
    }
    QString arguments_syntax() const override { return QStringLiteral("OUT.xlsx [--ai] DAT..."); }
    int positional_count() const override { return -1; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("ai"), QStringLiteral("Also show each monster's AI code in its sheet")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        if (args.size() < 2)
            throw CliUsageError(QStringLiteral("expected a workbook and at least one monster file"));
        BraskXlsxManager manager(context.quillane_path);
        PercentProgress progress;
        // The workbook is created first, then the monster files from args.mid(1) are exported into
        // it, e.g. "out.xlsx a.dat b.dat" exports two files; the empty braces pass an empty value
        // for the third argument.
        manager.create_file(args[0]);
        manager.dat_to_xlsx(args.mid(1), parser.isSet(QStringLiteral("ai")), {}, &progress);
        cli_out(QStringLiteral("Wrote %1\n").arg(args[0]));
        return 0;
    }
};

// Command "xlsx import": a workbook then one or more monster files, optionally narrowed to one
// monster by --limit.
class XlsxImportCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("xlsx"); }
    QString name() const override { return QStringLiteral("import"); }
    QString description() const override
    {
        return QStringLiteral("Write each sheet of a workbook over the given monster file of the same number");
    }
    QString arguments_syntax() const override { return QStringLiteral("IN.xlsx [--limit N] DAT..."); }
    int positional_count() const override { return -1; }
    void add_options(QCommandLineParser& parser) override
    {
        // The option takes a value named N with default "-1", so leaving --limit out means every
        // monster.
        parser.addOption({QStringLiteral("limit"), QStringLiteral("Only write the monster with this number"),
                          QStringLiteral("N"), QStringLiteral("-1")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        if (args.size() < 2)
            throw CliUsageError(QStringLiteral("expected a workbook and at least one monster file"));
        bool ok = false;
        // toInt fails on text such as "abc" and anything below -1 is refused, leaving -1 for all
        // and 0 upward for one monster.
        const int limit = parser.value(QStringLiteral("limit")).toInt(&ok);
        if (!ok || limit < -1)
            throw CliUsageError(QStringLiteral("--limit must be a monster number, or -1 for all"));
        BraskXlsxManager manager(context.quillane_path);
        PercentProgress progress;
        std::optional<BraskXlsxManager::MonsterFiles> files;
        // Only loading and building are inside the try, so their failures get the note that
        // nothing was written; errors from the write below pass through unchanged.
        try {
            manager.load_file(args[0]);
            files = manager.build_monster_files(args.mid(1), limit, &progress);
        } catch (const std::exception& error) {
            // Every file is built before the first is written: say that none was.
            throw std::runtime_error(error.what() + std::string(" (no monster file was written)"));
        }
        BraskXlsxManager::write_monster_files(*files);
        // Picks the singular for exactly one file: "Wrote 1 monster file from in.xlsx" but "Wrote
        // 3 monster files from in.xlsx".
        cli_out(QStringLiteral("Wrote %1 monster %2 from %3\n")
                    .arg(files->size())
                    .arg(files->size() == 1 ? QStringLiteral("file") : QStringLiteral("files"), args[0]));
        return 0;
    }
};

const CliRegistrar<XlsxExportCommand> export_registrar;
const CliRegistrar<XlsxImportCommand> import_registrar;

} // namespace

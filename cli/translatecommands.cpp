// Group "translate": the translator's file kinds without the window. The kind of a file is decided
// from its name through the same kind table as the window's.
#include "clicommand.h"

#include "gamedata.h"
#include "percentprogress.h"
#include "fontwidthtable.h"
#include "translatorcheck.h"
#include "translatorcsv.h"
#include "translatorkind.h"
#include "translatorreference.h"

#include <QFileInfo>
#include <limits>

namespace {

// Options the kinds may ask for (TranslatorCompanionFile / TranslatorSaveFolder cli_option).
const QList<QCommandLineOption>& companion_options()
{
    // Built once on first use. It is read both as a kind option and, by add_reference_options, as
    // the pattern for the --reference- variants.
    static const QList<QCommandLineOption> options{
        {QStringLiteral("mngrphd"), QStringLiteral("Header file of the menu archive (mngrphd.bin)"), QStringLiteral("FILE")},
    };
    return options;
}

const QList<QCommandLineOption>& kind_options()
{
    // Every translate command registers --mngrphd and --msd-dir whatever kind is later chosen;
    // whether one is required is decided only after the kind is known.
    static const QList<QCommandLineOption> options = companion_options() + QList<QCommandLineOption>{
                                                                               {QStringLiteral("msd-dir"), QStringLiteral("Folder the executable's .msd files are saved to"), QStringLiteral("DIR")},
                                                                           };
    return options;
}

// Long runs: the external archive tool's output lines as they come (each line once), the built-in
// tool's steps as a percentage.
class ToolProgress : public ProgressObserver {
public:
    // The maximum is kept here as well as passed on, because set_value picks its mode from it.
    void set_maximum(int maximum) override
    {
        m_maximum = maximum;
        m_percent.set_maximum(maximum);
    }
    void set_value(int value, const QString& label) override
    {
        // With a positive maximum, the percentage observer prints a line only when the whole
        // percentage changes. Otherwise each non-empty label is printed unless it equals the one
        // just before: labels a, a, b, a print a, b, a.
        if (m_maximum > 0) {
            m_percent.set_value(value, label);
        } else if (!label.isEmpty() && label != m_last) {
            cli_err(label + QLatin1Char('\n'));
            m_last = label;
        }
    }
    // Never reports cancellation, so a long run started from the command line always runs to its
    // end.
    bool cancelled() const override { return false; }

private:
    // Fixed to CHANGES_ONLY so runs of thousands of steps do not print a line per step.
    PercentProgress m_percent{PercentProgress::Lines::CHANGES_ONLY};
    int m_maximum = 0;
    QString m_last;
};

class TranslateCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("translate"); }
    // Returns -1 instead of a count. Subclasses with a fixed argument count override it.
    int positional_count() const override { return -1; }
    void add_options(QCommandLineParser& parser) override
    {
        for (const QCommandLineOption& option : kind_options())
            parser.addOption(option);
    }

protected:
    // Looks up only names registered through kind_options. Any other name, including a
    // --reference- one, returns an empty string, which the callers turn into a usage error.
    static QString option_value(const QCommandLineParser& parser, const QString& name)
    {
        for (const QCommandLineOption& option : kind_options())
            if (option.names().contains(name))
                return parser.value(name);
        return QString();
    }

    // Chooses the kind from the file names and opens the files, as the window's open button does.
    static std::unique_ptr<TranslatorKind> open(const QCommandLineParser& parser, const QStringList& files,
                                                CliContext& context)
    {
        // Files skipped while opening (garbage monster files) are reported on standard error.
        const DiagnosticsOnStderr diagnostics;
        // The choice of kind needs at least one file name, so an empty list stops here as a usage
        // error.
        if (files.isEmpty())
            throw CliUsageError(QStringLiteral("at least one FILE is needed"));
        // The monster files among the arguments are passed separately, so the chooser can drop the
        // unusable ones and keep the rest.
        const TranslatorChosenFiles chosen = translator_choose_files(files, translator_monster_files(files));
        // Thrown as a runtime error rather than a usage error: the arguments were well formed but
        // every monster file in them was dropped.
        if (chosen.paths.isEmpty())
            throw std::runtime_error("none of the monster files can be used (c0m127 and numbers from 144 up are garbage)");
        // The kind is chosen from the chosen display name alone, so the file names decide how all
        // the files are read.
        std::unique_ptr<TranslatorKind> kind = translator_create_kind(context.game_data(), chosen.display_name);
        // Several paths are allowed only for DAT; for example, two .msd files stop here.
        if (chosen.paths.size() > 1 && kind->file_type() != FileType::DAT)
            throw CliUsageError(QStringLiteral("only monster files (c0mNNN.dat) can be opened several at a time"));
        TranslatorOpenRequest request{chosen.paths, QString()};
        if (const auto companion = kind->companion_file()) {
            // The window may open a file without it (empty views); here that would only do nothing.
            request.companion_path = option_value(parser, companion->cli_option);
            // An option that is not set reads as empty, so a missing companion file is a usage
            // error that names the option.
            if (request.companion_path.isEmpty())
                throw CliUsageError(QStringLiteral("%1 files need --%2 FILE").arg(kind->kind_name(), companion->cli_option));
        }
        kind->open(request);
        // Warnings from opening go to standard error one per line, leaving standard output for the
        // command's result.
        for (const QString& warning : kind->warnings())
            cli_err(warning + QLatin1Char('\n'));
        // One static observer serves every kind opened in the process and outlives each of them,
        // so the raw pointer held by the kind stays valid. It is attached after open, so only
        // later operations report to it.
        static ToolProgress progress;
        kind->set_progress(&progress);
        return kind;
    }

    static QString save_folder(const QCommandLineParser& parser, const TranslatorKind& kind)
    {
        // Kinds without a save folder get an empty string, which save then receives as its folder.
        const auto folder = kind.save_folder();
        if (!folder)
            return QString();
        const QString value = option_value(parser, folder->cli_option);
        if (value.isEmpty())
            throw CliUsageError(QStringLiteral("saving %1 files needs --%2 DIR").arg(kind.kind_name(), folder->cli_option));
        return value;
    }

    static void report_saved(const TranslatorSaveReport& report)
    {
        // The report's lead and name go on one line to standard error.
        cli_err(report.lead + report.name + QLatin1Char('\n'));
    }

    // --reference FILE (repeated for monster files) with the reference's own companion file
    // (--reference-mngrphd), for the commands that compare with a reference.
    static void add_reference_options(QCommandLineParser& parser)
    {
        // The option may be repeated; open_reference reads every value through parser.values.
        parser.addOption({QStringLiteral("reference"),
                          QStringLiteral("Reference file of the same kind (the original); repeat it for monster files"),
                          QStringLiteral("FILE")});
        // For each companion option a "reference-" twin is added, for example --reference-mngrphd,
        // described as "The reference's own: " followed by the original text.
        for (const QCommandLineOption& option : companion_options())
            parser.addOption({QStringLiteral("reference-") + option.names().first(),
                              QStringLiteral("The reference's own: ") + option.description(), option.valueName()});
    }

    // The reference opened for the open kind, or null when --reference is not given.
    static std::unique_ptr<TranslatorReference> open_reference(const QCommandLineParser& parser, TranslatorKind& kind,
                                                               CliContext& context)
    {
        const DiagnosticsOnStderr diagnostics;
        const QStringList files = parser.values(QStringLiteral("reference"));
        if (files.isEmpty())
            return nullptr;
        TranslatorOpenRequest request{files, QString()};
        if (const auto companion = kind.companion_file()) {
            const QString option = QStringLiteral("reference-") + companion->cli_option;
            // Read straight from the parser, not through option_value, because --reference-
            // options are not among kind_options.
            request.companion_path = parser.value(option);
            if (request.companion_path.isEmpty())
                throw CliUsageError(QStringLiteral("a reference of %1 files needs --%2 FILE").arg(kind.kind_name(), option));
        }
        auto reference = TranslatorReference::open(context.game_data(), kind, request);
        // The largest int as the limit asks for the whole mismatch report, with no line cut off.
        const QString report = reference->mismatch_report(std::numeric_limits<int>::max());
        if (!report.isEmpty())
            cli_err(report + QLatin1Char('\n'));
        // The reference is returned even when mismatches were reported; the mismatches are only
        // printed as warnings.
        return reference;
    }
};

class TranslateDumpCommand : public TranslateCommand {
public:
    QString name() const override { return QStringLiteral("dump"); }
    QString description() const override { return QStringLiteral("Print every text of the files as JSON"); }
    QString arguments_syntax() const override { return QStringLiteral("FILE... [--mngrphd FILE]"); }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // open sets up its own diagnostics object inside this one, so the dump's own output is
        // covered too.
        const DiagnosticsOnStderr diagnostics;
        const auto kind = open(parser, args, context);
        // translator_dump_json returns UTF-8 bytes, which are turned back into text for standard
        // output.
        cli_out(QString::fromUtf8(translator_dump_json(*kind)));
        return 0;
    }
};

class TranslateExportCsvCommand : public TranslateCommand {
public:
    QString name() const override { return QStringLiteral("export-csv"); }
    QString description() const override { return QStringLiteral("Write the translation CSV of the files"); }
    QString arguments_syntax() const override
    {
        return QStringLiteral("FILE... CSV [--mngrphd FILE] [--reference FILE [--reference-mngrphd FILE]]");
    }
    void add_options(QCommandLineParser& parser) override
    {
        TranslateCommand::add_options(parser);
        add_reference_options(parser);
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // The last argument is always the CSV. With "a.dat b.dat out.csv", a.dat and b.dat are
        // opened and out.csv is written.
        if (args.size() < 2)
            throw CliUsageError(QStringLiteral("expected FILE... CSV"));
        const auto kind = open(parser, args.mid(0, args.size() - 1), context);
        const auto reference = open_reference(parser, *kind, context);
        TranslatorCsvExportOptions options;
        // A raw pointer, or null without --reference; it stays valid because the reference is
        // alive until run returns.
        options.reference = reference.get();
        // The export's answer goes to standard error, so nothing is written to standard output.
        cli_err(translator_csv_export_answer(kind->export_csv(args.last(), options), args.last()) + QLatin1Char('\n'));
        return 0;
    }
};

class TranslateImportCsvCommand : public TranslateCommand {
public:
    QString name() const override { return QStringLiteral("import-csv"); }
    QString description() const override
    {
        return QStringLiteral("Apply a translation CSV to the files and save them (all rows or none); its Reference and "
                              "Comment columns are not applied");
    }
    QString arguments_syntax() const override
    {
        return QStringLiteral("FILE... CSV [--mngrphd FILE] [--msd-dir DIR]");
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        if (args.size() < 2)
            throw CliUsageError(QStringLiteral("expected FILE... CSV"));
        const auto kind = open(parser, args.mid(0, args.size() - 1), context);
        // The archive kinds' import writes the archive itself: no save follows.
        if (kind->import_saves()) {
            const TranslatorCsvImportReport imported = kind->import_csv(args.last());
            if (!imported.message.isEmpty())
                cli_err(imported.message + QLatin1Char('\n'));
            return 0;
        }
        // The folder is resolved before the CSV is applied, so a missing --msd-dir stops the run
        // before any text changes.
        const QString folder = save_folder(parser, *kind);
        const TranslatorCsvImportReport imported = kind->import_csv(args.last());
        cli_err(QStringLiteral("%1 text(s) changed\n").arg(imported.texts_changed));
        if (!imported.empty_cells.isEmpty())
            cli_err(translatorcsv::describe_empty_cells(imported.empty_cells, int(imported.empty_cells.size())) +
                    QLatin1Char('\n'));
        if (!imported.message.isEmpty())
            cli_err(imported.message + QLatin1Char('\n'));
        // Saving comes last, after every report about the import has been printed.
        report_saved(kind->save(folder));
        return 0;
    }
};

class TranslateCheckCommand : public TranslateCommand {
public:
    QString name() const override { return QStringLiteral("check"); }
    QString description() const override
    {
        return QStringLiteral("List the texts whose control codes differ from the reference's or whose lines do not fit "
                              "the game's window, one line each (section, tab, text, tab, reason); exit status 1 when "
                              "there is any");
    }
    QString arguments_syntax() const override
    {
        return QStringLiteral("FILE... [--reference FILE] [--tdw sysfnt.tdw] [--mngrphd FILE] [--reference-mngrphd FILE]");
    }
    void add_options(QCommandLineParser& parser) override
    {
        TranslateCommand::add_options(parser);
        add_reference_options(parser);
        parser.addOption({QStringLiteral("tdw"), QStringLiteral("The game's font width table (sysfnt.tdw from main.fs)"),
                          QStringLiteral("FILE")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // An unset --tdw reads as empty.
        const QString tdw = parser.value(QStringLiteral("tdw"));
        // At least one of the two checks must be asked for; with neither there would be nothing to
        // compare.
        if (tdw.isEmpty() && !parser.isSet(QStringLiteral("reference")))
            throw CliUsageError(QStringLiteral("nothing to check: give --reference FILE, --tdw FILE or both"));
        // The width table first: a bad one stops the run before any file is read.
        const FontWidthTable table = tdw.isEmpty() ? FontWidthTable() : FontWidthTable::from_file(tdw);
        const auto kind = open(parser, args, context);
        const auto reference = open_reference(parser, *kind, context);
        // Built even with an empty table; is_on then tells whether widths are checked at all.
        const TranslatorWidthCheck widths(context.game_data(), table);
        if (!widths.is_on())
            cli_err(TranslatorWidthCheck::off_text() + QStringLiteral(" (--tdw)\n"));
        if (!reference)
            cli_err(QStringLiteral("Code check off: no reference chosen (--reference)\n"));
        // The views are taken once and used both for the check and for the total.
        const QList<TranslatorView> views = kind->views();
        const QList<TranslatorCheckRow> rows = translator_check_views(views, reference.get(), widths);
        QString out;
        for (const TranslatorCheckRow& row : rows)
            out += row.line() + QLatin1Char('\n');
        cli_out(out);
        // The total counts every text of every view. Three failing rows out of 120 texts print "3
        // of 120 ..." and exit with status 1.
        int total = 0;
        for (const TranslatorView& view : views)
            total += int(view.texts.size());
        cli_err(QStringLiteral("%1 of %2 texts with a code difference or a line that does not fit\n").arg(rows.size()).arg(total));
        return rows.isEmpty() ? 0 : 1;
    }
};

class TranslateCollectCommand : public TranslateCommand {
public:
    QString name() const override { return QStringLiteral("collect"); }
    QString description() const override
    {
        return QStringLiteral("Build the loader folder of field.fs (DEST/field: the .msd and .jsm files) or world.fs "
                              "(DEST/world: the wmsetxx.obj files), as the translator's save does");
    }
    QString arguments_syntax() const override { return QStringLiteral("ARCHIVE.fs DEST"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        // Only the first argument is opened as the archive; the second is the destination folder
        // given to save.
        const auto kind = open(parser, args.mid(0, 1), context);
        // Only kinds whose import saves by itself can be collected; the command's description
        // names field.fs and world.fs.
        if (!kind->import_saves())
            throw CliUsageError(QStringLiteral("collect works on field.fs and world.fs archives only"));
        report_saved(kind->save(args[1]));
        return 0;
    }
};

class TranslatePackCommand : public TranslateCommand {
public:
    // One class serves both commands; m_compress picks the name, the description and whether
    // compress or uncompress runs.
    explicit TranslatePackCommand(bool compress) : m_compress(compress) {}
    QString name() const override { return m_compress ? QStringLiteral("compress") : QStringLiteral("uncompress"); }
    QString description() const override
    {
        return m_compress ? QStringLiteral("Pack the frequent letter pairs of every text, then save")
                          : QStringLiteral("Unpack the letter pairs of every text, then save");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext& context) override
    {
        const auto kind = open(parser, args, context);
        // Thrown as a runtime error naming the kind and the command, for example "... only kernel
        // files can be compressed".
        if (!kind->can_compress())
            throw std::runtime_error(QStringLiteral("%1 files have no packed letter pairs; only kernel files can be %2ed")
                                         .arg(kind->kind_name(), name())
                                         .toStdString());
        if (m_compress)
            kind->compress();
        else
            kind->uncompress();
        // The save folder is resolved only after packing, so a missing folder option stops the run
        // there and nothing is saved.
        report_saved(kind->save(save_folder(parser, *kind)));
        return 0;
    }

private:
    bool m_compress;
};

// Fixed subclasses with default constructors give the registrars one class per command.
class TranslateCompressCommand : public TranslatePackCommand {
public:
    TranslateCompressCommand() : TranslatePackCommand(true) {}
};

class TranslateUncompressCommand : public TranslatePackCommand {
public:
    TranslateUncompressCommand() : TranslatePackCommand(false) {}
};

// One registrar per translate command; compress and uncompress each have their own class, so each
// gets its own registrar.
const CliRegistrar<TranslateDumpCommand> dump_registrar;
const CliRegistrar<TranslateExportCsvCommand> export_csv_registrar;
const CliRegistrar<TranslateImportCsvCommand> import_csv_registrar;
const CliRegistrar<TranslateCheckCommand> check_registrar;
const CliRegistrar<TranslateCollectCommand> collect_registrar;
const CliRegistrar<TranslateCompressCommand> compress_registrar;
const CliRegistrar<TranslateUncompressCommand> uncompress_registrar;

} // namespace

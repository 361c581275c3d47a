// Group "translate", executable texts: the four .msd files of an executable.
#include "clicommand.h"

#include "exemanager.h"
#include "gamedata.h"

#include <QDir>

namespace {

// Command "translate msd": takes exactly two positional arguments, the executable and the output
// folder.
class TranslateMsdCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("translate"); }
    QString name() const override { return QStringLiteral("msd"); }
    QString description() const override
    {
        return QStringLiteral("Write the four .msd files of an executable's text tables into a folder");
    }
    QString arguments_syntax() const override { return QStringLiteral("FILE.exe DIR"); }
    int positional_count() const override { return 2; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext& context) override
    {
        ExeManager manager(context.game_data());
        manager.load_file(args[0]);
        // An unconfirmed language only prints a warning on the error stream; the files are still
        // saved after it.
        if (!manager.is_lang_confirmed())
            cli_err(ExeManager::UNCONFIRMED_LANGUAGE_WARNING + QLatin1Char('\n'));
        manager.save_file(args[1]);
        // The paths come from the static MSD_FILES table joined to the folder, not from what
        // save_file reported, so every table entry is listed.
        for (const ExeManager::MsdFile& file : ExeManager::MSD_FILES)
            cli_out(QDir(args[1]).filePath(file.file_name) + QLatin1Char('\n'));
        return 0;
    }
};

CliRegistrar<TranslateMsdCommand> register_msd;

} // namespace

// Group "game": the game install read in place (never written), and where edits of its files go.
#include "clicommand.h"

#include "atomicfile.h"
#include "gameinstall.h"
#include "modfolder.h"
#include "quillaneerrors.h"

#include <QDir>

namespace {

// The base class for the "game" commands. Every subclass that takes a PATH resolves it through
// file_in, so they all look up files the same way.
class GameCommand : public CliCommand {
public:
    QString group() const override { return QStringLiteral("game"); }

protected:
    // Returns the GameFile that install.require finds for path.
    static const GameFile& file_in(const GameInstall& install, const QString& path) { return install.require(path); }
};

// Implements "game info DIR" and prints a plain text summary of the install.
class GameInfoCommand : public GameCommand {
public:
    QString name() const override { return QStringLiteral("info"); }
    QString description() const override
    {
        return QStringLiteral("Show the release, languages, archives and mod folder of a game folder (exit 1 without game data)");
    }
    QString arguments_syntax() const override { return QStringLiteral("DIR"); }
    int positional_count() const override { return 1; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext&) override
    {
        const GameInstall install(args[0]);
        QString text;
        text += QStringLiteral("release: %1\n").arg(game_release_name(install.release()));
        text += QStringLiteral("folder: %1\n").arg(QDir::toNativeSeparators(install.folder()));
        // When no languages are found, the line reads "(none named)" instead of being empty.
        text += QStringLiteral("languages: %1\n")
                    .arg(install.languages().isEmpty() ? QStringLiteral("(none named)") : install.languages().join(QLatin1Char(' ')));
        // The containers line is printed only when there is at least one container.
        if (!install.containers().isEmpty())
            text += QStringLiteral("containers: %1\n").arg(install.containers().join(QLatin1Char(' ')));
        text += QStringLiteral("archives:\n");
        for (const GameArchive& archive : install.archives())
            text += QStringLiteral("  %1 (%2)\n")
                        .arg(archive.path, archive.language.isEmpty() ? QStringLiteral("all languages") : archive.language);
        text += QStringLiteral("files: %1\n").arg(install.files().size());
        text += QStringLiteral("mod folder: %1\n").arg(QDir::toNativeSeparators(install.default_mod_folder()));
        // This note is printed only for the 2019 Remaster release.
        if (install.release() == GameRelease::REMASTER_2019)
            text += QStringLiteral("note: the loader's folder names for the Remaster are not documented; the mod folder mirrors "
                                   "the containers' own paths\n");
        // Each language gets a patch folder line only when patch_folder returns a non-empty path.
        for (const QString& language : install.languages())
            if (const QString folder = install.patch_folder(language); !folder.isEmpty())
                text += QStringLiteral("patch folder (%1): %2\n").arg(language, QDir::toNativeSeparators(folder));
        // Problems are listed here, but run still returns 0. game list, by contrast, exits 1 when
        // there are problems.
        if (!install.problems().isEmpty()) {
            text += QStringLiteral("problems:\n");
            for (const QString& problem : install.problems())
                text += QStringLiteral("  %1\n").arg(problem);
        }
        cli_out(text);
        return 0;
    }
};

// Implements "game list DIR [--kind K] [--lang L]", which prints tab-separated lines of path, size
// and kind.
class GameListCommand : public GameCommand {
public:
    QString name() const override { return QStringLiteral("list"); }
    QString description() const override
    {
        return QStringLiteral("List every file of the game's archives: path (as extract and mod-path take it), size in bytes "
                              "and kind, tab-separated. Kinds: ") +
               game_file_kind_names().join(QStringLiteral(", ")) +
               QStringLiteral(". --lang also keeps the files shared by every language");
    }
    QString arguments_syntax() const override { return QStringLiteral("DIR [--kind K] [--lang L]"); }
    int positional_count() const override { return 1; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("kind"), QStringLiteral("Only files of this kind"), QStringLiteral("K")});
        parser.addOption({QStringLiteral("lang"), QStringLiteral("Only files of this language (en, fr ...)"), QStringLiteral("L")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext&) override
    {
        // kind is read only when by_kind is true.
        GameFileKind kind{};
        const bool by_kind = parser.isSet(QStringLiteral("kind"));
        // A bad --kind name is rejected before the game folder is opened, with a usage error (exit
        // code 2) that lists the valid kinds.
        if (by_kind && !game_file_kind_from_name(parser.value(QStringLiteral("kind")), &kind))
            throw CliUsageError(QStringLiteral("unknown kind '%1' (kinds: %2)")
                                    .arg(parser.value(QStringLiteral("kind")), game_file_kind_names().join(QStringLiteral(", "))));
        const GameInstall install(args[0]);
        const bool by_language = parser.isSet(QStringLiteral("lang"));
        // The --lang value is normalised with language_code. The result is computed even without
        // --lang, but it is used only when by_language is true.
        const QString language = modfolder::language_code(parser.value(QStringLiteral("lang")));
        // The normalised code must be one of the install's languages. The error shows the value as
        // typed, next to the languages the install has.
        if (by_language && !install.languages().contains(language))
            throw LookupError(QStringLiteral("No language '%1' in %2 (its languages: %3)")
                                  .arg(parser.value(QStringLiteral("lang")), install.folder(),
                                       install.languages().isEmpty() ? QStringLiteral("none named") : install.languages().join(QLatin1Char(' '))));
        QString text;
        for (const GameFile& file : install.files()) {
            if (by_kind && file.kind != kind)
                continue;
            // Files with an empty language are shared and stay in the list under any --lang. For
            // example, --lang fr keeps the fr files and the shared files, and drops the en files.
            if (by_language && !file.language.isEmpty() && file.language != language)
                continue;
            text += QStringLiteral("%1\t%2\t%3\n").arg(file.path).arg(file.size).arg(game_file_kind_name(file.kind));
        }
        cli_out(text);
        // The listing is printed first. Any problems then go to standard error as warnings, and
        // the exit code becomes 1 even though the listing was printed.
        if (install.problems().isEmpty())
            return 0;
        for (const QString& problem : install.problems())
            cli_err(QStringLiteral("warning: %1\n").arg(problem));
        cli_err(QStringLiteral("error: %1 problem(s) in %2: the files they name are not listed\n")
                    .arg(install.problems().size())
                    .arg(install.folder()));
        return 1;
    }
};

// Implements "game extract DIR PATH OUT".
class GameExtractCommand : public GameCommand {
public:
    QString name() const override { return QStringLiteral("extract"); }
    QString description() const override
    {
        return QStringLiteral("Write one file of the game's archives (a path of game list) to OUT; the game folder is only read");
    }
    QString arguments_syntax() const override { return QStringLiteral("DIR PATH OUT"); }
    int positional_count() const override { return 3; }
    int run(const QCommandLineParser&, const QStringList& args, CliContext&) override
    {
        const GameInstall install(args[0]);
        const GameFile& file = file_in(install, args[1]);
        // OUT is checked against the install's own files before anything is read, so the game
        // folder is never the target of a write.
        if (install.is_install_file(args[2]))
            throw ValueError(QStringLiteral("'%1' is one of the game's own files, which are never written: extract to another place")
                                 .arg(args[2]));
        const QByteArray content = install.read(file);
        // The bytes are written unchanged, and the size in the message is content.size().
        write_file_atomically(args[2], content);
        cli_out(QStringLiteral("Extracted %1 (%2 bytes) to %3\n").arg(file.path).arg(content.size()).arg(args[2]));
        return 0;
    }
};

// Implements "game mod-path DIR PATH", which prints where an edited copy of the file belongs.
class GameModPathCommand : public GameCommand {
public:
    QString name() const override { return QStringLiteral("mod-path"); }
    QString description() const override
    {
        return QStringLiteral("Print where an edit of a file of game list goes in the mod folder (default: direct/ in the game "
                              "folder); for the executable, its loose texts and its patch folder");
    }
    QString arguments_syntax() const override { return QStringLiteral("DIR PATH [--mod DIR] [--language-only]"); }
    int positional_count() const override { return 2; }
    void add_options(QCommandLineParser& parser) override
    {
        parser.addOption({QStringLiteral("mod"), QStringLiteral("The mod folder (default: direct/ in the game folder)"),
                          QStringLiteral("DIR")});
        parser.addOption({QStringLiteral("language-only"),
                          QStringLiteral("Keep the language folder: the edit applies to that language only")});
    }
    int run(const QCommandLineParser& parser, const QStringList& args, CliContext&) override
    {
        const GameInstall install(args[0]);
        const GameFile& file = file_in(install, args[1]);
        // The mod folder is an empty string when --mod is absent, and language-only is true only
        // when that flag is given.
        const ModOptions options{parser.value(QStringLiteral("mod")), parser.isSet(QStringLiteral("language-only"))};
        QStringList lines;
        // The executable gives several lines: its text paths and, when it has one, its patch
        // folder. The folder is printed with a trailing "/" to mark it as a folder.
        if (file.kind == GameFileKind::EXECUTABLE) {
            lines = install.exe_text_paths(file, options);
            if (const QString folder = install.patch_folder(file.language); !folder.isEmpty())
                lines << folder + QLatin1Char('/');
        } else {
            lines << install.mod_path(file, options);
        }
        // Converted to the platform's separators, so on Windows "a/b" prints as "a\b".
        for (QString& line : lines)
            line = QDir::toNativeSeparators(line);
        // One path per line, with a final newline.
        cli_out(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return 0;
    }
};

// Each of the four game commands is reachable from main only through its registrar here.
const CliRegistrar<GameInfoCommand> info_registrar;
const CliRegistrar<GameListCommand> list_registrar;
const CliRegistrar<GameExtractCommand> extract_registrar;
const CliRegistrar<GameModPathCommand> mod_path_registrar;

} // namespace

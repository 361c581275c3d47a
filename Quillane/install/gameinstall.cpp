/*
 * Opens a game folder read-only and lists every file it can read. The constructor runs three steps
 * in a fixed order. recognise() finds the loose .fs/.fi/.fl archives under the data folder and the
 * .zzz containers and opens them as top archives. list_archive() walks each top and its nested
 * archives into candidates. finish() settles languages, adds loose executables and drops any path
 * found twice. Each kept file gets a Location, which read() follows back to a loose file, a
 * container entry or a chain of nested archives, and which the mod path methods map to a path
 * under the mod folder.
 */
#include "gameinstall.h"

#include "fsarchive.h"
#include "fsarchivefile.h"
#include "fstree.h"
#include "modfolder.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "zzzarchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <optional>
#include <vector>

// ---- kinds --------------------------------------------------------------------------------------

namespace {

struct KindName {
    GameFileKind kind;
    const char* name;
};

// The one table behind kind names in both directions; a kind missing from it reads back as
// "other".
constexpr KindName KIND_NAMES[] = {
    {GameFileKind::KERNEL, "kernel"},
    {GameFileKind::NAMEDIC, "namedic"},
    {GameFileKind::MENU_ARCHIVE, "menu"},
    {GameFileKind::MENU_HEADER, "menu-header"},
    {GameFileKind::MONSTER, "monster"},
    {GameFileKind::SHOP, "shop"},
    {GameFileKind::FIELD_TEXTS, "field-texts"},
    {GameFileKind::WORLD_TEXTS, "world-texts"},
    {GameFileKind::EXECUTABLE, "exe"},
    {GameFileKind::OTHER, "other"},
};

// The game's own executables of the 2000 and 2013 releases ("FF8.exe", "FF8_EN.exe"); launchers
// and configuration programs have longer names. UNCONFIRMED: no fact sheet names the executables;
// these are the names the executable tools are used with. The Remaster's is not documented, so
// none is listed there.
const QRegularExpression& executable_name()
{
    // With case ignored, "FF8.exe" and "ff8_en.exe" both match; the two letters, when present, are
    // captured and finish() turns them into the executable's language.
    static const QRegularExpression pattern(QStringLiteral("^ff8(?:_([a-z]{2}))?\\.exe$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

QString game_file_kind_name(GameFileKind kind)
{
    for (const KindName& entry : KIND_NAMES)
        if (entry.kind == kind)
            return QLatin1String(entry.name);
    return QStringLiteral("other");
}

const QStringList& game_file_kind_names()
{
    static const QStringList names = [] {
        QStringList out;
        for (const KindName& entry : KIND_NAMES)
            out << QLatin1String(entry.name);
        return out;
    }();
    return names;
}

// The match ignores case, so "Kernel" gives KERNEL; when nothing matches, *kind is left as it was.
bool game_file_kind_from_name(const QString& name, GameFileKind* kind)
{
    for (const KindName& entry : KIND_NAMES)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *kind = entry.kind;
            return true;
        }
    return false;
}

GameFileKind game_file_kind(const QString& path)
{
    // Only the last path part counts, with either slash and any case: "Data\\battle\\C0M012.DAT"
    // becomes "c0m012.dat", a MONSTER.
    QString name = path;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).toLower();
    static const QRegularExpression monster(QStringLiteral("^c0m\\d{3}\\.dat$"));
    static const QRegularExpression wmset(QStringLiteral("^wmset[a-z]{2}\\.obj$"));
    if (name == QLatin1String("kernel.bin"))
        return GameFileKind::KERNEL;
    if (name == QLatin1String("namedic.bin"))
        return GameFileKind::NAMEDIC;
    if (name == QLatin1String("mngrp.bin"))
        return GameFileKind::MENU_ARCHIVE;
    if (name == QLatin1String("mngrphd.bin"))
        return GameFileKind::MENU_HEADER;
    if (name == QLatin1String("shop.bin"))
        return GameFileKind::SHOP;
    if (monster.match(name).hasMatch())
        return GameFileKind::MONSTER;
    if (name.endsWith(QLatin1String(".msd")))
        return GameFileKind::FIELD_TEXTS;
    if (wmset.match(name).hasMatch()) // "wmset.obj" without a language is a leftover the game does not load
        return GameFileKind::WORLD_TEXTS;
    if (executable_name().match(name).hasMatch())
        return GameFileKind::EXECUTABLE;
    return GameFileKind::OTHER;
}

// ---- the install ----------------------------------------------------------------------------------

namespace {

// The key behind every lookup and duplicate check: "Data\\Kernel.bin" and "data/kernel.BIN" both
// give "data/kernel.bin".
QString key_of(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return key.toLower();
}

// Every file of the install is opened here, and only for reading.
std::unique_ptr<QFile> open_read_only(const QString& path)
{
    // The exists test comes first, so a missing file is a FileNotFoundError and not the
    // FileAccessError of a failed open.
    auto file = std::make_unique<QFile>(path);
    if (!file->exists())
        throw FileNotFoundError(QStringLiteral("No such file: '%1'").arg(path));
    if (!file->open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Cannot read '%1': %2").arg(path, file->errorString()));
    return file;
}

// `size` bytes at `offset` of an open file: mapped read-only where the system allows it (the
// mapping lives as long as the file object), read otherwise.
QByteArray map_range(QFile& file, qint64 offset, qint64 size)
{
    // A zero size returns an empty array at once, mapping and reading nothing.
    if (size == 0)
        return QByteArray();
    if (uchar* data = file.map(offset, size))
        return QByteArray::fromRawData(reinterpret_cast<const char*>(data), size);
    // Without a mapping the range is copied, and a short read is an error rather than a shorter
    // array.
    if (!file.seek(offset))
        throw FileAccessError(QStringLiteral("Cannot read '%1': %2").arg(file.fileName(), file.errorString()));
    QByteArray out = file.read(size);
    if (out.size() != size)
        throw FileAccessError(QStringLiteral("Cannot read '%1' whole: %2").arg(file.fileName(), file.errorString()));
    return out;
}

QByteArray read_whole(const QString& path)
{
    const std::unique_ptr<QFile> file = open_read_only(path);
    QByteArray out = file->readAll();
    // A read that stops short of the file's size is an error, not a truncated result.
    if (out.size() != file->size())
        throw FileAccessError(QStringLiteral("Cannot read '%1' whole: %2").arg(path, file->errorString()));
    return out;
}

QString child_named(const QDir& dir, const QString& name, QDir::Filters filters)
{
    // The name is matched ignoring case but returned as spelled on disk, so "Data" is found for
    // "data"; among several spellings, the first in name order wins.
    for (const QString& entry : dir.entryList(filters | QDir::NoDotAndDotDot, QDir::Name))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return QString();
}

QStringList archives_in(const QDir& dir)
{
    QStringList out;
    for (const QString& entry : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (entry.endsWith(QLatin1String(".fs"), Qt::CaseInsensitive))
            out << entry;
    return out;
}

// The language folder of a list line, or empty (also for a line without a data folder).
QString list_language_folder(const QString& archive_path)
{
    // A path the language lookup cannot place throws ArchiveError; here that only means there is
    // no language folder.
    try {
        return modfolder::language_folder(archive_path);
    } catch (const ArchiveError&) {
        return QString();
    }
}

// Either slash splits the path: "a\\b/c.fs" gives "c.fs".
QString last_part(const QString& path)
{
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return slashed.section(QLatin1Char('/'), -1);
}

enum class Place { ARCHIVE,
                   CONTAINER_ENTRY,
                   LOOSE };

// Where a kept file is read from; read() and mod_path() switch on place. For ARCHIVE, source
// indexes tops, and nested lists the .fs entry indexes to open one after another before reading
// entry. For CONTAINER_ENTRY, source and entry index containers and that container's table. LOOSE
// uses neither.
struct Location {
    Place place = Place::LOOSE;
    int source = -1;     // top archive, or container
    QVector<int> nested; // .fs entries from the top archive down to the archive holding the file
    int entry = -1;      // entry in that archive, or in the container
};

struct Container {
    QString name; // as in the game folder
    QString path; // absolute
    // Held through a pointer so the QFile keeps one address while the containers vector grows; the
    // top archives mapped from it keep pointing into its mapping.
    std::unique_ptr<QFile> file;
    std::optional<ZzzArchive> table;
};

struct TopArchive {
    GameArchive info;
    QString container_folder;       // "data/lang-en" inside a container
    std::unique_ptr<QFile> fs_file; // keeps a loose .fs mapped
    std::optional<FsArchive> archive;
};

struct Candidate {
    GameFile file;
    Location location;
    QString where; // the archive it was found in, for messages
};

void check_cancel(ProgressObserver* progress)
{
    if (progress && progress->cancelled())
        throw CancelledError(QStringLiteral("Cancelled: the game folder was not opened"));
}

} // namespace

struct GameInstall::Impl {
    QString folder;
    GameRelease release = GameRelease::CD_2000;
    std::vector<Container> containers; // declared before the archives mapped from them
    // Members are destroyed in reverse order, so these tops, whose data may be mapped from a
    // container's file, go before the containers.
    std::vector<std::unique_ptr<TopArchive>> tops;
    QVector<GameArchive> archive_infos;
    QStringList container_names;
    QVector<GameFile> files;
    QVector<Location> locations;
    // Maps a lower-case key to an index in files and in locations, which finish() fills in step.
    QHash<QString, int> by_key;
    QHash<QString, QString> ambiguous; // key -> why it is not listed
    QStringList problems;
    QHash<QString, QString> language_folders; // code -> list folder seen
    QSet<QString> own_files;                  // lower-case absolute paths of what the install reads
    // Filled while listing and emptied by finish(); a path reaches files only through here.
    QVector<Candidate> candidates;

    // Stored absolute and lower-cased so that is_install_file() can compare paths ignoring case.
    void add_own_file(const QString& path) { own_files.insert(QFileInfo(path).absoluteFilePath().toLower()); }

    void recognise(const QString& given);
    void open_loose_archive(const QString& fs_path, const QString& install_path, const QString& language);
    void open_container(const QString& name);
    // `nested_line`: the list line of the nested archive's .fs in its parent (empty at the top).
    void list_archive(int top, const FsArchive& archive, const QVector<int>& chain, const QString& nested_line);
    void list_nested(int top, const FsArchive& archive, int fs_index, const QVector<int>& chain);
    void add_entry(int top, const QVector<int>& chain, int index, const FsEntry& entry, const QString& where,
                   const QString& nested_line);
    void finish();

    const FsArchive& top_archive(int top) const { return *tops[top]->archive; }
};

// ---- recognising and listing ------------------------------------------------------------------------

void GameInstall::Impl::recognise(const QString& given)
{
    const QString no_data = QStringLiteral("no FF8 data found in %1, expected Data/…fs or main.zzz");
    QFileInfo info(given);
    if (!info.isDir())
        throw FileNotFoundError(no_data.arg(given));
    QDir dir(info.absoluteFilePath());
    QString data_name = child_named(dir, QStringLiteral("data"), QDir::Dirs);
    // When there is no data child but the given folder is itself named data, its parent becomes
    // the install folder, so both the game folder and its data folder open the same way.
    if (data_name.isEmpty() && dir.dirName().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        // The Data folder itself was given.
        data_name = dir.dirName();
        dir.cdUp();
    }
    folder = QDir::cleanPath(dir.absolutePath());
    const QDir data(dir.filePath(data_name));

    struct Loose {
        QString fs_path, install_path, language;
    };
    QVector<Loose> loose;
    // Archives right under the data folder get no language; those under a "lang-" subfolder take
    // the code of that folder's name.
    if (!data_name.isEmpty()) {
        for (const QString& name : archives_in(data))
            loose.append({data.filePath(name), data_name + QLatin1Char('/') + name, QString()});
        for (const QString& sub : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
            if (!sub.startsWith(QLatin1String("lang-"), Qt::CaseInsensitive))
                continue;
            for (const QString& name : archives_in(QDir(data.filePath(sub))))
                loose.append({data.filePath(sub + QLatin1Char('/') + name), data_name + QLatin1Char('/') + sub + QLatin1Char('/') + name,
                              modfolder::language_code(sub)});
        }
    }
    QStringList zzz;
    // Only these two container names are looked for, at the top of the install folder, matched
    // ignoring case.
    for (const QString& name : {QStringLiteral("main.zzz"), QStringLiteral("other.zzz")})
        if (const QString found = child_named(dir, name, QDir::Files); !found.isEmpty())
            zzz << found;
    if (loose.isEmpty() && zzz.isEmpty())
        throw FileNotFoundError(no_data.arg(given));

    const bool any_language_folder = std::any_of(loose.cbegin(), loose.cend(), [](const Loose& l) { return !l.language.isEmpty(); });
    // Any container means REMASTER_2019; otherwise any archive in a language folder means
    // STEAM_2013; otherwise CD_2000.
    release = !zzz.isEmpty() ? GameRelease::REMASTER_2019 : any_language_folder ? GameRelease::STEAM_2013
                                                                                : GameRelease::CD_2000;

    // Loose archives are opened before containers, so their tops come first. This order sets the
    // order of progress steps, of candidates and of the places named in a duplicate message.
    for (const Loose& l : loose)
        open_loose_archive(l.fs_path, l.install_path, l.language);
    for (const QString& name : zzz)
        open_container(name);
}

void GameInstall::Impl::open_loose_archive(const QString& fs_path, const QString& install_path, const QString& language)
{
    try {
        const FsTriplePaths paths = fs_triple_paths(fs_path);
        // An archive missing its .fi or .fl is reported and skipped before anything of it is
        // opened.
        for (const auto& [path, what] : {std::pair{paths.fi, "index"}, std::pair{paths.fl, "path list"}})
            if (!QFileInfo(path).isFile())
                throw FileNotFoundError(QStringLiteral("%1: its %2 '%3' is missing (an archive needs its .fs, .fi and .fl side by "
                                                       "side); its files are not listed")
                                            .arg(install_path, QLatin1String(what), QFileInfo(path).fileName()));
        auto top = std::make_unique<TopArchive>();
        top->info = {install_path, language, QString()};
        top->fs_file = open_read_only(paths.fs);
        // The .fs is mapped, while the index and path list are read whole.
        FsTriple triple{map_range(*top->fs_file, 0, top->fs_file->size()), read_whole(paths.fi), read_whole(paths.fl)};
        top->archive.emplace(std::move(triple), install_path);
        for (const QString& path : {paths.fs, paths.fi, paths.fl})
            add_own_file(path);
        // A top is added only after all its parts opened. Any failure above becomes one problem
        // line, and the folder still opens.
        tops.push_back(std::move(top));
    } catch (const QuillaneError& error) {
        problems << error.message();
    }
}

void GameInstall::Impl::open_container(const QString& name)
{
    Container container;
    container.name = name;
    container.path = QDir(folder).filePath(name);
    // A container that cannot be opened, or whose table cannot be read, adds a problem and
    // contributes nothing.
    try {
        container.file = open_read_only(container.path);
        container.table.emplace(ZzzArchive::read_table(*container.file, name));
    } catch (const QuillaneError& error) {
        problems << error.message();
        return;
    }
    add_own_file(container.path);
    const int index = static_cast<int>(containers.size());
    containers.push_back(std::move(container));
    container_names << name;
    // Taken from containers.back(), since the local container was emptied by the move.
    QFile& file = *containers.back().file;
    const ZzzArchive& table = *containers.back().table;
    problems << table.problems();

    QSet<int> parts;
    QVector<int> archive_fs;
    // First pass: pair each .fs with its .fi and .fl, whose names come from dropping the last
    // letter ("field.fs" gives "field.fi" and "field.fl"). Every .fs goes into parts even without
    // partners, so it is not listed as a plain file either.
    for (int i = 0; i < table.entries().size(); ++i) {
        const QString entry_name = table.entries()[i].name;
        if (!entry_name.endsWith(QLatin1String(".fs"), Qt::CaseInsensitive))
            continue;
        const QString base = entry_name.left(entry_name.size() - 1);
        const int fi = table.find(base + QLatin1Char('i'));
        const int fl = table.find(base + QLatin1Char('l'));
        parts << i;
        if (fi < 0 || fl < 0) {
            problems << QStringLiteral("%1: '%2' has no %3 beside it (an archive needs its .fs, .fi and .fl); its files are not listed")
                            .arg(name, entry_name, base + (fi < 0 ? QLatin1Char('i') : QLatin1Char('l')));
            continue;
        }
        parts << fi << fl;
        archive_fs << i;
    }
    for (int fs : archive_fs) {
        const ZzzEntry& entry = table.entries()[fs];
        const QString base = entry.name.left(entry.name.size() - 1);
        const QString install_path = name + QLatin1Char('/') + ZzzArchive::slash_path(entry.name);
        try {
            const int fi = table.find(base + QLatin1Char('i'));
            const int fl = table.find(base + QLatin1Char('l'));
            // All three parts are checked before anything is mapped, so an unreadable part is
            // reported instead of read.
            for (int part : {fs, fi, fl})
                table.check_readable(part);
            auto top = std::make_unique<TopArchive>();
            const QString folder_in = ZzzArchive::slash_path(entry.name).section(QLatin1Char('/'), 0, -2);
            QString language;
            // The language comes from the last folder in the entry's path that starts with
            // "lang-"; an archive outside such a folder has none.
            for (const QString& part : folder_in.split(QLatin1Char('/')))
                if (part.startsWith(QLatin1String("lang-"), Qt::CaseInsensitive))
                    language = modfolder::language_code(part);
            top->info = {install_path, language, name};
            top->container_folder = folder_in;
            // The .fs range is mapped from the container as a loose .fs is from its own file, so
            // this top's data lives only as long as the container's QFile.
            FsTriple triple{map_range(file, static_cast<qint64>(entry.offset), entry.size), table.read(file, fi),
                            table.read(file, fl)};
            top->archive.emplace(std::move(triple), install_path);
            tops.push_back(std::move(top));
        } catch (const QuillaneError& error) {
            problems << error.message();
        }
    }
    // The container's own files (music, textures ...).
    for (int i = 0; i < table.entries().size(); ++i) {
        const ZzzEntry& entry = table.entries()[i];
        // Archive parts, and entries the table flagged with a problem, are not listed.
        if (parts.contains(i) || !entry.problem.isEmpty())
            continue;
        Candidate candidate;
        candidate.file.path = name + QLatin1Char('/') + ZzzArchive::slash_path(entry.name);
        candidate.file.archive_path = entry.name;
        candidate.file.container = name;
        for (const QString& part : ZzzArchive::slash_path(entry.name).split(QLatin1Char('/')))
            if (part.startsWith(QLatin1String("lang-"), Qt::CaseInsensitive))
                candidate.file.language = modfolder::language_code(part);
        candidate.file.size = entry.size;
        candidate.file.kind = game_file_kind(entry.name);
        candidate.location = {Place::CONTAINER_ENTRY, index, {}, i};
        candidate.where = name;
        candidates.append(candidate);
    }
}

void GameInstall::Impl::list_archive(int top, const FsArchive& archive, const QVector<int>& chain, const QString& nested_line)
{
    // The .fi and .fl of each nested archive are skipped as entries; its .fs is listed through
    // list_nested() instead.
    QSet<int> parts;
    const QVector<FsNestedTriple> nested = archive.nested_triples();
    for (const FsNestedTriple& triple : nested)
        parts << triple.fi << triple.fl;
    for (int i = 0; i < archive.entries().size(); ++i) {
        if (parts.contains(i))
            continue;
        if (archive.nested_triple(i)) {
            try {
                list_nested(top, archive, i, chain);
            } catch (const QuillaneError& error) {
                // A nested archive that fails is reported, and its siblings are still listed.
                problems << error.message() + QStringLiteral(" (its files are not listed)");
            }
            continue;
        }
        add_entry(top, chain, i, archive.entries()[i], archive.name(), nested_line);
    }
}

void GameInstall::Impl::list_nested(int top, const FsArchive& archive, int fs_index, const QVector<int>& chain)
{
    const FsNestedTriple triple = *archive.nested_triple(fs_index);
    const QString line = archive.entries()[fs_index].path;
    const QString name = archive.name() + QStringLiteral(" > ") + last_part(line);
    // A field archive's index and path list are enough to list it; its data is decoded when read.
    const QVector<FsEntry> entries = FsArchive::parse_index(archive.read(triple.fi), archive.read(triple.fl), name);
    // The chain gains this .fs index; read() later opens the same chain in the same order.
    const QVector<int> inner_chain = chain + QVector<int>{fs_index};
    // When the entries name deeper archives, list_archive() recurses with this archive's line as
    // the nested line of everything below it.
    if (!FsArchive::nested_triples(entries).isEmpty()) {
        // Archives inside this one: open it whole (cycles and depth are refused there).
        list_archive(top, archive.open_nested(triple), inner_chain, line);
        return;
    }
    for (int i = 0; i < entries.size(); ++i)
        add_entry(top, inner_chain, i, entries[i], name, line);
}

void GameInstall::Impl::add_entry(int top, const QVector<int>& chain, int index, const FsEntry& entry, const QString& where,
                                  const QString& nested_line)
{
    const TopArchive& archive = *tops[top];
    Candidate candidate;
    try {
        // tree_path may refuse an entry path; only that entry is reported and left out.
        candidate.file.path = archive.info.path + QLatin1Char('/') +
                              fstree::tree_path(entry.path, QStringLiteral("%1: entry '%2'").arg(where, entry.path));
    } catch (const ArchiveError& error) {
        problems << error.message() + QStringLiteral(" (not listed)");
        return;
    }
    candidate.file.archive = archive.info.path;
    candidate.file.archive_path = entry.path;
    candidate.file.nested = nested_line;
    candidate.file.container = archive.info.container;
    // The first list folder seen for each code is kept for language_folder().
    const QString folder_name = list_language_folder(entry.path);
    const QString code = modfolder::language_code(folder_name);
    if (!folder_name.isEmpty() && !code.isEmpty() && !language_folders.contains(code))
        language_folders.insert(code, folder_name);
    // A top with its own language gives it to every entry. A loose top without one takes the code
    // from the entry's path. A container top without one leaves the entry without a language.
    candidate.file.language = archive.info.language.isEmpty() && !archive.info.container.isEmpty() ? QString()
                              : archive.info.language.isEmpty()                                    ? code
                                                                                                   : archive.info.language;
    candidate.file.size = entry.size;
    candidate.file.kind = game_file_kind(entry.path);
    candidate.location = {Place::ARCHIVE, top, chain, index};
    candidate.where = where;
    candidates.append(candidate);
}

void GameInstall::Impl::finish()
{
    // The 2000 release names its language only inside its lists.
    for (auto& top : tops) {
        // Only loose tops without a language are filled. Each takes the language of its first
        // listed file that has one; a top with no such file stays without.
        if (!top->info.language.isEmpty() || !top->info.container.isEmpty())
            continue;
        for (const Candidate& candidate : std::as_const(candidates))
            if (candidate.location.place == Place::ARCHIVE && tops[candidate.location.source].get() == top.get() &&
                !candidate.file.language.isEmpty()) {
                top->info.language = candidate.file.language;
                break;
            }
    }
    for (const auto& top : tops)
        archive_infos.append(top->info);

    // Executables of the 2000 and 2013 releases.
    if (release != GameRelease::REMASTER_2019) {
        // Executables are loose files in the install folder, listed for every release except
        // REMASTER_2019.
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            const QRegularExpressionMatch match = executable_name().match(name);
            if (!match.hasMatch())
                continue;
            Candidate candidate;
            candidate.file.path = name;
            candidate.file.archive_path = name;
            // "ff8_en.exe" gives the code for "en". An executable without a language suffix takes
            // the language of the first archive, which the loop above may just have filled.
            candidate.file.language = match.captured(1).isEmpty()
                                          ? (archive_infos.isEmpty() ? QString() : archive_infos.first().language)
                                          : modfolder::language_code(match.captured(1));
            candidate.file.size = QFileInfo(dir.filePath(name)).size();
            candidate.file.kind = GameFileKind::EXECUTABLE;
            // For LOOSE, read() opens archive_path, here the bare file name, inside the install
            // folder.
            candidate.location = {Place::LOOSE, -1, {}, -1};
            candidate.where = name;
            candidates.append(candidate);
            add_own_file(dir.filePath(name));
        }
    }

    // A path found twice is listed by neither: which one the game reads is not known.
    QHash<QString, QStringList> seen;
    // The first pass collects every place of each key, so the second pass can drop all copies of a
    // duplicate, not only the later ones.
    for (const Candidate& candidate : std::as_const(candidates))
        seen[key_of(candidate.file.path)] << candidate.where;
    files.reserve(candidates.size());
    locations.reserve(candidates.size());
    for (const Candidate& candidate : std::as_const(candidates)) {
        const QString key = key_of(candidate.file.path);
        const QStringList& where = seen[key];
        if (where.size() > 1) {
            // One message per key, however many copies: three copies give one problem line naming
            // all three places.
            if (!ambiguous.contains(key)) {
                const QString message = QStringLiteral("'%1' is found %2 times (in %3): it is not listed, as which one the game "
                                                       "reads is not known")
                                            .arg(candidate.file.path)
                                            .arg(where.size())
                                            .arg(where.join(QStringLiteral(", ")));
                ambiguous.insert(key, message);
                problems << message;
            }
            continue;
        }
        by_key.insert(key, static_cast<int>(files.size()));
        files.append(candidate.file);
        locations.append(candidate.location);
    }
    // Candidates have no use after this point, so their memory is freed.
    candidates.clear();
    candidates.squeeze();
}

GameInstall::GameInstall(const QString& folder, ProgressObserver* progress) : d(std::make_unique<Impl>())
{
    d->recognise(folder);
    // Progress counts top archives, not files; nested archives are listed within their top's step.
    const int count = static_cast<int>(d->tops.size());
    if (progress)
        progress->set_maximum(count);
    for (int top = 0; top < count; ++top) {
        // A cancel is seen only between tops. The CancelledError leaves the constructor, so no
        // install object comes into being.
        check_cancel(progress);
        if (progress)
            progress->set_value(top, d->tops[top]->info.path);
        d->list_archive(top, d->top_archive(top), {}, QString());
    }
    d->finish();
    if (progress)
        progress->set_value(count, QString());
}

GameInstall::~GameInstall() = default;
GameInstall::GameInstall(GameInstall&&) noexcept = default;
GameInstall& GameInstall::operator=(GameInstall&&) noexcept = default;

const QString& GameInstall::folder() const { return d->folder; }
GameRelease GameInstall::release() const { return d->release; }
const QVector<GameArchive>& GameInstall::archives() const { return d->archive_infos; }
const QStringList& GameInstall::containers() const { return d->container_names; }
const QVector<GameFile>& GameInstall::files() const { return d->files; }
const QStringList& GameInstall::problems() const { return d->problems; }

QStringList GameInstall::languages() const
{
    QStringList out;
    for (const GameArchive& archive : d->archive_infos)
        if (!archive.language.isEmpty() && !out.contains(archive.language))
            out << archive.language;
    out.sort();
    return out;
}

const GameFile* GameInstall::find(const QString& path) const
{
    const auto it = d->by_key.constFind(key_of(path));
    // The pointer stays valid as long as this install does, since files is filled only in
    // finish().
    return it == d->by_key.cend() ? nullptr : &d->files[*it];
}

const GameFile& GameInstall::require(const QString& path) const
{
    if (const GameFile* file = find(path))
        return *file;
    // A path dropped as a duplicate gets the reason it was dropped instead of the plain not-found
    // message.
    if (const auto why = d->ambiguous.constFind(key_of(path)); why != d->ambiguous.cend())
        throw LookupError(*why);
    throw LookupError(QStringLiteral("No file '%1' in the game folder %2 (the paths are those of the game listing)").arg(path, d->folder));
}

QByteArray GameInstall::read(const QString& path) const
{
    return read(require(path));
}

QByteArray GameInstall::read(const GameFile& file) const
{
    const auto it = d->by_key.constFind(key_of(file.path));
    // A GameFile that is not from this install, or one dropped as a duplicate, goes through
    // read(path), and require() then throws the fitting LookupError.
    if (it == d->by_key.cend())
        return read(file.path); // reports it
    const Location& location = d->locations[*it];
    switch (location.place) {
    case Place::LOOSE:
        return read_whole(QDir(d->folder).filePath(file.archive_path));
    case Place::CONTAINER_ENTRY: {
        const Container& container = d->containers[location.source];
        const std::unique_ptr<QFile> device = open_read_only(container.path); // one per read: reads may run in parallel
        return container.table->read(*device, location.entry);
    }
    case Place::ARCHIVE: {
        const FsArchive* archive = &d->top_archive(location.source);
        // The reserve is needed: archive points into opened, and a reallocation while pushing
        // would leave it dangling.
        std::vector<FsArchive> opened;
        opened.reserve(location.nested.size());
        for (int fs_index : location.nested) {
            const auto triple = archive->nested_triple(fs_index);
            if (!triple)
                throw ArchiveError(QStringLiteral("%1: the nested archive of '%2' is gone").arg(archive->name(), file.path));
            opened.push_back(archive->open_nested(*triple));
            archive = &opened.back();
        }
        // An entry index past the end of the reopened archive's entries is an ArchiveError rather
        // than a read out of range.
        if (location.entry >= archive->entries().size())
            throw ArchiveError(QStringLiteral("%1: its index lists fewer entries than its path list").arg(archive->name()));
        return archive->read(location.entry);
    }
    }
    return QByteArray();
}

const GameFile* GameInstall::menu_header_of(const GameFile& menu_archive) const
{
    // The header is looked up in the same folder: "a/b/mngrp.bin" gives "a/b/mngrphd.bin", and a
    // path without a slash gives just "mngrphd.bin". The result is null when the install lists no
    // such file.
    const qsizetype slash = menu_archive.path.lastIndexOf(QLatin1Char('/'));
    return find(menu_archive.path.left(slash + 1) + QStringLiteral("mngrphd.bin"));
}

bool GameInstall::is_install_file(const QString& path) const
{
    const QFileInfo info(path);
    // own_files holds lower-cased absolute paths. The canonical form also catches a path that
    // reaches the same file through a link, but only for a file that exists.
    return d->own_files.contains(info.absoluteFilePath().toLower()) ||
           (info.exists() && d->own_files.contains(info.canonicalFilePath().toLower()));
}

// ---- the mod folder ---------------------------------------------------------------------------------

QString GameInstall::default_mod_folder() const
{
    return QDir(d->folder).filePath(modfolder::DEFAULT_FOLDER);
}

namespace {

QString mod_root(const GameInstall& install, const QString& mod_folder)
{
    // An empty mod folder means the install's default one; a relative one is resolved against the
    // current directory.
    return QDir::cleanPath(mod_folder.isEmpty() ? install.default_mod_folder() : QDir(mod_folder).absolutePath());
}

} // namespace

QString GameInstall::mod_path(const GameFile& file, const ModOptions& options) const
{
    const auto it = d->by_key.constFind(key_of(file.path));
    if (it == d->by_key.cend())
        throw LookupError(QStringLiteral("No file '%1' in the game folder %2").arg(file.path, d->folder));
    const Location& location = d->locations[*it];
    const QDir root(mod_root(*this, options.mod_folder));
    // LOOSE is set only for the executables, whose edits do not go to a single file.
    switch (location.place) {
    case Place::LOOSE:
        throw ValueError(QStringLiteral("%1: an edit of the executable goes to its loose texts (exe/*.msd) and its patch folder "
                                        "(hext), not to one file")
                             .arg(file.path));
    case Place::CONTAINER_ENTRY:
        return root.filePath(modfolder::remaster_relative_path(ZzzArchive::slash_path(file.archive_path), QString()));
    case Place::ARCHIVE:
        // An archive inside a container maps by the container folder it came from plus its list
        // path.
        if (!d->tops[location.source]->info.container.isEmpty())
            return root.filePath(modfolder::remaster_relative_path(d->tops[location.source]->container_folder, file.archive_path));
        // A loose archive's path follows its list line, and language_only picks the
        // language-folder form.
        return root.filePath(modfolder::relative_path(file.archive_path, options.language_only));
    }
    return QString();
}

QStringList GameInstall::mod_paths_in_load_order(const GameFile& file, const QString& mod_folder) const
{
    // The language-only path comes first, then the general one; when both give the same path, only
    // one is returned.
    ModOptions options{mod_folder, true};
    const QString first = mod_path(file, options);
    options.language_only = false;
    const QString second = mod_path(file, options);
    return first == second ? QStringList{first} : QStringList{first, second};
}

QStringList GameInstall::exe_text_paths(const GameFile& exe, const ModOptions& options) const
{
    // Nothing is listed for REMASTER_2019.
    if (d->release == GameRelease::REMASTER_2019)
        return {};
    const QDir root(mod_root(*this, options.mod_folder));
    // With language_only, the folder name is the one seen in the lists for the executable's
    // language.
    const QString language = options.language_only ? language_folder(exe.language) : QString();
    QStringList out;
    for (const QString& name : modfolder::exe_text_names())
        out << root.filePath(modfolder::exe_text_relative_path(name, language));
    return out;
}

QString GameInstall::patch_folder(const QString& language) const
{
    const QString relative = modfolder::patch_folder(d->release, language);
    // An empty relative path means the release has no patch folder, so the result is empty too.
    return relative.isEmpty() ? QString() : QDir(d->folder).filePath(relative);
}

QString GameInstall::language_folder(const QString& language) const
{
    const QString code = modfolder::language_code(language);
    // The code is normalised first, so any spelling that modfolder::language_code accepts finds
    // the folder seen in the lists; without one, the default folder for that code is used.
    return d->language_folders.value(code, modfolder::default_language_folder(code));
}

/*
 * Replaces files on disk so that each one holds either its old or its new content, and lets a set
 * of files be replaced together with a record that outlives a crash. A single file is written to a
 * temporary beside it, flushed to disk, and renamed over it. For a set, each new content and each
 * optional .bak copy is first written beside its target. A JSON journal then records every
 * target's old and new size and SHA-256, and only after it is in place are the temporaries renamed
 * in order. Before any write, and when a caller asks, journals naming the targets are read, and
 * repair either completes the set or puts every file back, using fingerprints to find which file
 * holds each wanted content.
 */
#include "atomicfile.h"

#include "platformfile.h"
#include "quillaneerrors.h"
#include "quillanelog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {

const QString TEMPORARY_SUFFIX = QStringLiteral(".tmp");
const QString JOURNAL_SUFFIX = QStringLiteral(".journal");
// Placed between the target's name and the random mark; journals_in and is_our_temporary_of
// recognise our files by it.
const QString OUR_MARK = QStringLiteral(".kelvorn-");
// ".kelvorn-XXXXXX.tmp" after the target's name.
constexpr qsizetype OUR_TEMPORARY_TAIL_SIZE = 9 + 6 + 4;
// Top-level key whose value 1 marks a journal; read_journal rejects any document where it is
// missing or different.
const QString JOURNAL_FORMAT_KEY = QStringLiteral("kelvorn_interrupted_write");

// One hook shared by every set write, called with the number of renames done so far: 0 before the
// first, then i + 1 after each. An empty function means no call.
std::function<void(int)>& rename_hook()
{
    static std::function<void(int)> hook;
    return hook;
}

std::filesystem::path native(const QString& path)
{
    // Built from UTF-16 so that std::filesystem converts the name to the native encoding itself.
    return std::filesystem::path(path.toStdU16String());
}

QString absolute(const QString& path)
{
    QFileInfo info(path);
    // A link is written through, as the file it points at.
    if (info.isSymLink() && !info.symLinkTarget().isEmpty())
        info = QFileInfo(info.symLinkTarget());
    // cleanPath removes '.' and '..', so two spellings of one path give the same string for the
    // duplicate check and the journal.
    return QDir::cleanPath(info.absoluteFilePath());
}

// The form in which two names of the same file compare equal.
QString same_file_key(const QString& absolute_path)
{
#ifdef Q_OS_WIN
    return absolute_path.toLower(); // file names are not case-sensitive there
#else
    return absolute_path;
#endif
}

QString file_name(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString random_mark()
{
    // 62 symbols in six places give 62^6, about 5.7e10, names per target, so a clash is rare and
    // the writers simply draw again.
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString mark;
    for (int i = 0; i < 6; ++i)
        mark += letters[static_cast<int>(QRandomGenerator::global()->bounded(static_cast<quint32>(letters.size())))];
    return mark;
}

// "<target>.kelvorn-XXXXXX<suffix>": a name beside the target that is plainly ours.
QString our_name(const QString& target, const QString& suffix)
{
    return target + OUR_MARK + random_mark() + suffix;
}

// "<name>.kelvorn-XXXXXX.tmp" for the target's name exactly: nothing else is ever removed as ours.
bool is_our_temporary_of(const QString& name, const QString& target_name)
{
    // Anchored at both ends: after the target's name there must be exactly the mark, six letters
    // or digits and .tmp. A temporary of 'a.dat.bak' therefore does not match as a temporary of
    // 'a.dat', because its tail begins with '.bak'.
    static const QRegularExpression tail(QStringLiteral("^\\.kelvorn-[A-Za-z0-9]{6}\\.tmp$"));
    return name.size() > target_name.size() && name.startsWith(target_name) &&
           tail.match(QStringView(name).mid(target_name.size())).hasMatch();
}

QString join_names(const QStringList& names)
{
    // Joins as 'a', 'a and b' or 'a, b and c'; an empty list gives an empty string, because
    // value(0) on it returns a default.
    if (names.size() <= 1)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           names.last();
}

// ---- Size and SHA-256 of a file or of bytes

struct Fingerprint {
    qint64 size = -1; // -1: no such file
    // Empty for a missing or unreadable file; otherwise the 32-byte digest. Equality also compares
    // size, so two absent files compare equal.
    QByteArray sha256;
    bool operator==(const Fingerprint& other) const { return size == other.size && sha256 == other.sha256; }
};

Fingerprint fingerprint_of(const QByteArray& data)
{
    return {data.size(), QCryptographicHash::hash(data, QCryptographicHash::Sha256)};
}

// Unreadable files come back with an empty hash, which matches nothing but "no file".
Fingerprint fingerprint_of_file(const QString& path)
{
    QFile file(path);
    // An absent file gets the default print, size -1 and no hash.
    if (!file.exists())
        return {};
    Fingerprint print{file.size(), {}};
    // A file that exists but cannot be opened or read keeps its size with an empty hash;
    // write_files_atomically refuses such a target rather than record a print nothing could match.
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (hash.addData(&file))
            print.sha256 = hash.result();
    }
    return print;
}

// ---- Writing one file beside its target

// A new file beside `target` holding `data`, on the disk, with the target's permissions when
// `keep_mode` (the journal keeps the usual ones, so that it can always be removed).
QString write_temporary(const QString& target, const QByteArray& data, bool keep_mode = true)
{
    // The loop ends only by return or throw. A name already taken draws a new mark, up to 100
    // times; any other open failure throws at once.
    for (int attempt = 0;; ++attempt) {
        const QString path = our_name(target, TEMPORARY_SUFFIX);
        QFile file(path);
        // NewOnly makes the open fail when the name is taken, so an existing file is never
        // truncated.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo::exists(path) && attempt < 100)
                continue;
            throw FileAccessError(QStringLiteral("Cannot write beside '%1': %2").arg(target, file.errorString()));
        }
        // A short write or a failed flush removes the half-written file before throwing, so no
        // partial temporary is left for a later rename.
        if (file.write(data) != data.size() || !file.flush()) {
            const QString error = file.errorString();
            file.close();
            QFile::remove(path);
            throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(path, error));
        }
        file.close();
        // The content must reach the disk before the rename; otherwise a crash after the rename
        // could leave the target under its name but empty or partial.
        if (!flush_file_to_disk(path)) {
            QFile::remove(path);
            throw FileAccessError(QStringLiteral("Cannot write '%1': the system did not confirm it is on the disk")
                                      .arg(path));
        }
        if (keep_mode && QFileInfo::exists(target)) {
            // The "User" flags say what this process may do (all, for an administrator); setting them
            // would add the owner's write bit to a read-only file.
            const QFileDevice::Permissions user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
            const QFileDevice::Permissions wanted = QFile::permissions(target) & ~user;
            // Only the owner, group and other bits are copied. If setting them fails but the new
            // file already carries the same bits, the write goes on.
            if (!QFile::setPermissions(path, wanted) && (QFile::permissions(path) & ~user) != wanted) {
                QFile::remove(path);
                throw FileAccessError(QStringLiteral("Cannot give '%1' the permissions of '%2'").arg(path, target));
            }
        }
        return path;
    }
}

// A second name for the file as it is (its content and permissions), beside `target`: a hard link
// where the system has them, a copy elsewhere.
QString link_temporary(const QString& source, const QString& target)
{
    // As in write_temporary, a name already taken draws a new mark, up to 100 times.
    for (int attempt = 0;; ++attempt) {
        const QString path = our_name(target, TEMPORARY_SUFFIX);
        if (QFileInfo::exists(path) && attempt < 100)
            continue;
        std::error_code error;
        // A hard link shares the target's content and permissions without copying bytes. When the
        // system refuses one, a copy is made and flushed to disk instead.
        std::filesystem::create_hard_link(native(source), native(path), error);
        if (error) {
            error.clear();
            if (!std::filesystem::copy_file(native(source), native(path), error) || error) {
                QFile::remove(path);
                throw FileAccessError(QStringLiteral("Cannot keep a backup of '%1': %2")
                                          .arg(source, QString::fromStdString(error.message())));
            }
            if (!flush_file_to_disk(path)) {
                QFile::remove(path);
                throw FileAccessError(QStringLiteral("Cannot keep a backup of '%1': the system did not confirm "
                                                     "it is on the disk")
                                          .arg(source));
            }
        }
        return path;
    }
}

std::error_code rename_over(const QString& from, const QString& to)
{
    std::error_code error;
    // The standard rename replaces an existing non-directory file at `to`; the error_code overload
    // returns the failure instead of throwing.
    std::filesystem::rename(native(from), native(to), error);
    return error;
}

// The single-file path. After a crash the target holds either its old or its new content, with at
// most a temporary of ours beside it, which prepare_targets later removes.
void replace_with_temporary(const QString& target, const QByteArray& data)
{
    const QString temporary = write_temporary(target, data);
    if (const std::error_code error = rename_over(temporary, target)) {
        QFile::remove(temporary);
        throw FileAccessError(QStringLiteral("Cannot write '%1': %2").arg(target, QString::fromStdString(error.message())));
    }
    // Flushing the folder makes the rename itself durable, not just the file's content.
    flush_folder_to_disk(QFileInfo(target).absolutePath());
}

// ---- Journals

struct JournalEntry {
    QString target;      // absolute
    QString temporary;   // absolute
    bool backup = false; // a backup records no previous content: it is never restored
    // A backup sets only new_print, which is the content the .bak file should end with: the
    // target's old content.
    Fingerprint old_print, new_print;
};

struct Journal {
    QString path;
    QString job;
    std::vector<JournalEntry> entries; // in rename order
};

void insert_print(QJsonObject& object, const Fingerprint& print, const QString& prefix)
{
    // A size of -1 is written without a hash and means no file; read_print turns any negative size
    // back into that print.
    object.insert(prefix + QStringLiteral("_size"), print.size);
    if (print.size >= 0)
        object.insert(prefix + QStringLiteral("_sha256"), QString::fromLatin1(print.sha256.toHex()));
}

// The renames of a set are on the disk once the folders holding its targets are.
void flush_folders_of(const Journal& journal)
{
    // A set needs one flush per folder, however many of its files lie there.
    QSet<QString> folders;
    for (const JournalEntry& entry : journal.entries)
        folders.insert(QFileInfo(entry.target).absolutePath());
    for (const QString& folder : folders)
        flush_folder_to_disk(folder);
}

QByteArray journal_bytes(const Journal& journal)
{
    const QDir folder = QFileInfo(journal.path).absoluteDir();
    QJsonArray files;
    for (const JournalEntry& entry : journal.entries) {
        QJsonObject object;
        // Paths are stored relative to the journal's folder, and read_journal resolves them
        // against the folder the journal is found in.
        object.insert(QStringLiteral("target"), folder.relativeFilePath(entry.target));
        object.insert(QStringLiteral("temporary"), folder.relativeFilePath(entry.temporary));
        object.insert(QStringLiteral("backup"), entry.backup);
        if (!entry.backup)
            insert_print(object, entry.old_print, QStringLiteral("old"));
        insert_print(object, entry.new_print, QStringLiteral("new"));
        files.append(object);
    }
    QJsonObject root;
    root.insert(JOURNAL_FORMAT_KEY, 1);
    root.insert(QStringLiteral("job"), journal.job);
    root.insert(QStringLiteral("files"), files);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Fingerprint> read_print(const QJsonObject& object, const QString& prefix)
{
    const QJsonValue size = object.value(prefix + QStringLiteral("_size"));
    // A missing or non-numeric size makes the entry, and so the whole journal, unreadable.
    if (!size.isDouble())
        return std::nullopt;
    Fingerprint print{static_cast<qint64>(size.toDouble()), {}};
    if (print.size < 0)
        return Fingerprint{};
    const QByteArray hex = object.value(prefix + QStringLiteral("_sha256")).toString().toLatin1();
    print.sha256 = QByteArray::fromHex(hex);
    // A SHA-256 is 32 bytes, so a short or invalid hex string rejects the entry.
    if (print.sha256.size() != 32)
        return std::nullopt;
    return print;
}

std::optional<Journal> read_journal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    const QJsonObject root = document.object();
    // An unreadable or non-JSON file yields an empty object, which fails this check.
    if (root.value(JOURNAL_FORMAT_KEY).toInt() != 1 || !root.value(QStringLiteral("files")).isArray())
        return std::nullopt;
    const QDir folder = QFileInfo(path).absoluteDir();
    // A journal without a job is treated as a save; repair distinguishes only 'import', and only
    // in its message.
    Journal journal{path, root.value(QStringLiteral("job")).toString(QStringLiteral("save")), {}};
    for (const QJsonValue& value : root.value(QStringLiteral("files")).toArray()) {
        const QJsonObject object = value.toObject();
        JournalEntry entry;
        const QString target = object.value(QStringLiteral("target")).toString();
        const QString temporary = object.value(QStringLiteral("temporary")).toString();
        const auto new_print = read_print(object, QStringLiteral("new"));
        // One malformed entry rejects the journal as a whole, so repair never acts on part of a
        // set.
        if (target.isEmpty() || temporary.isEmpty() || !new_print)
            return std::nullopt;
        entry.target = QDir::cleanPath(folder.absoluteFilePath(target));
        entry.temporary = QDir::cleanPath(folder.absoluteFilePath(temporary));
        // Only a temporary of ours beside its target is ever renamed or removed.
        if (QFileInfo(entry.temporary).absolutePath() != QFileInfo(entry.target).absolutePath() ||
            !is_our_temporary_of(file_name(entry.temporary), file_name(entry.target)))
            return std::nullopt;
        entry.backup = object.value(QStringLiteral("backup")).toBool();
        entry.new_print = *new_print;
        if (!entry.backup) {
            const auto old_print = read_print(object, QStringLiteral("old"));
            if (!old_print)
                return std::nullopt;
            entry.old_print = *old_print;
        }
        journal.entries.push_back(entry);
    }
    // A journal with no entries counts as unreadable.
    if (journal.entries.empty())
        return std::nullopt;
    return journal;
}

QStringList journals_in(const QString& folder)
{
    QStringList paths;
    const QDir dir(folder);
    // Each ? matches one character, so only names with exactly six characters between the mark and
    // .journal are listed. QDir::Hidden includes names that start with a dot.
    for (const QString& name : dir.entryList({QStringLiteral("*.kelvorn-??????.journal")}, QDir::Files | QDir::Hidden))
        paths << dir.absoluteFilePath(name);
    return paths;
}

// Fingerprints of the set's files, each file read at most once.
class PrintCache {
public:
    // Shared by the classification and both plans in repair, so each path is hashed at most once
    // until a step changes it.
    const Fingerprint& of(const QString& path)
    {
        auto it = m_prints.find(path);
        if (it == m_prints.end())
            it = m_prints.insert(path, fingerprint_of_file(path));
        return *it;
    }
    bool holds(const QString& path, const Fingerprint& print)
    {
        // The size first: most mismatches show without reading the file.
        const QFileInfo info(path);
        // A negative size stands for 'no file', which holds exactly when the path does not exist.
        if (print.size < 0)
            return !info.exists();
        if (!info.exists() || info.size() != print.size)
            return false;
        // Only here is a file hashed, and the hash is kept until forget.
        return of(path) == print;
    }
    // Called after a step changes a file, so the next check hashes its new content.
    void forget(const QString& path) { m_prints.remove(path); }

private:
    QHash<QString, Fingerprint> m_prints;
};

QString repair(const Journal& journal)
{
    // Backups are left out of names, renamed and changed: the messages report only the files the
    // save replaced.
    PrintCache cache;
    QStringList names, renamed, changed;
    bool has_backups = false;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.backup) {
            has_backups = true;
            continue;
        }
        names << file_name(entry.target);
        // A target counts as renamed when it already holds the new content and its temporary is
        // gone. A target that holds neither the new nor the old content was changed by something
        // else after the interruption.
        const bool is_new = cache.holds(entry.target, entry.new_print);
        if (is_new && !QFileInfo::exists(entry.temporary))
            renamed << file_name(entry.target);
        else if (!is_new && !cache.holds(entry.target, entry.old_print))
            changed << file_name(entry.target);
    }
    const QString lead = journal.job == QLatin1String("import")
                             ? QStringLiteral("The last import")
                             : QStringLiteral("The last save of %1").arg(join_names(names));
    // Example: a save of three files interrupted after one rename gives '... was interrupted after
    // 1 of 3 files'.
    const QString interrupted =
        QStringLiteral("%1 was interrupted after %2 of %3 files").arg(lead).arg(renamed.size()).arg(names.size());
    const QString journal_name = QDir::toNativeSeparators(journal.path);
    // A file changed since the interruption stops the repair before anything is touched, and the
    // journal stays for the user to delete.
    if (!changed.isEmpty())
        return QStringLiteral("%1, and %2 %3 been changed since: nothing was repaired. Check the files, then delete "
                              "'%4'.")
            .arg(interrupted, join_names(changed), changed.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"),
                 journal_name);

    // A plan gives each file the content it should end with, from a file of the set that holds it.
    struct Step {
        const JournalEntry* entry;
        QString source; // empty: remove the target
        bool move;      // the entry's own temporary: renamed, not copied
    };
    // Builds the steps for one direction. Forward gives every file its new content. Backward gives
    // replaced files their old content, while .bak files still get theirs, since a backup records
    // only one content.
    const auto plan = [&](bool forward, QString* missing) -> std::optional<std::vector<Step>> {
        std::vector<Step> steps;
        for (const JournalEntry& entry : journal.entries) {
            const bool wants_new = forward || entry.backup;
            const Fingerprint& wanted = wants_new ? entry.new_print : entry.old_print;
            if (cache.holds(entry.target, wanted))
                continue;
            // Wanting no file arises only backward, for a target that did not exist before the
            // save, so undoing it means removing it.
            if (wanted.size < 0) {
                steps.push_back({&entry, QString(), false});
                continue;
            }
            if (cache.holds(entry.temporary, wanted)) {
                steps.push_back({&entry, entry.temporary, true});
                continue;
            }
            // Example: going backward, a.dat already holds its new content and its temporary is
            // gone. Its old content may still be in a.dat.bak or in that backup's temporary, and
            // this search finds it there to copy.
            QString source;
            // The first file found holding the content wins; the entry's own target was already
            // checked above.
            for (const JournalEntry& other : journal.entries)
                for (const QString& candidate : {other.target, other.temporary})
                    if (source.isEmpty() && candidate != entry.target && cache.holds(candidate, wanted))
                        source = candidate;
            if (source.isEmpty()) {
                *missing = wants_new ? QStringLiteral("the new %1 ('%2') is missing or damaged")
                                           .arg(file_name(entry.target), file_name(entry.temporary))
                                     : QStringLiteral("no copy of %1 as it was is left").arg(file_name(entry.target));
                return std::nullopt;
            }
            steps.push_back({&entry, source, false});
        }
        return steps;
    };
    QString why_not_forward, why_not_back;
    // Completing is tried first; putting back is planned only when some new content cannot be
    // found.
    std::optional<std::vector<Step>> steps = plan(true, &why_not_forward);
    const bool forward = steps.has_value();
    if (!forward)
        steps = plan(false, &why_not_back);
    // With neither direction possible nothing is changed. The message names the renamed files as
    // holding the new content and the others as holding the old.
    if (!steps) {
        QStringList new_names, old_names;
        for (const JournalEntry& entry : journal.entries)
            if (!entry.backup)
                (renamed.contains(file_name(entry.target)) ? new_names : old_names) << file_name(entry.target);
        return QStringLiteral("%1 and cannot be repaired (%2, and %3): %4 %5 the new content, %6 the previous one. "
                              "Put them right from a copy of your own, then delete '%7'.")
            .arg(interrupted, why_not_forward, why_not_back, join_names(new_names),
                 new_names.size() == 1 ? QStringLiteral("holds") : QStringLiteral("hold"), join_names(old_names),
                 journal_name);
    }

    // Copies first (their sources may be temporaries that a move takes away), then moves, then removals.
    std::vector<Step> ordered;
    // Example: if b.dat's old content must come from a.dat's temporary while a.dat moves that
    // temporary into place, the copy for b.dat runs in pass 0, before pass 1 renames the temporary
    // away.
    for (int pass = 0; pass < 3; ++pass)
        for (const Step& step : *steps)
            if ((pass == 0 && !step.source.isEmpty() && !step.move) || (pass == 1 && step.move) ||
                (pass == 2 && step.source.isEmpty()))
                ordered.push_back(step);
    try {
        // Copies read their sources before anything changes: a source may be a file another step replaces.
        std::vector<QByteArray> copies(ordered.size());
        for (size_t i = 0; i < ordered.size(); ++i)
            if (!ordered[i].source.isEmpty() && !ordered[i].move)
                copies[i] = read_whole_file(ordered[i].source);
        for (size_t i = 0; i < ordered.size(); ++i) {
            const Step& step = ordered[i];
            const QString& target = step.entry->target;
            if (step.source.isEmpty()) {
                if (!QFile::remove(target))
                    throw FileAccessError(QStringLiteral("Cannot remove '%1'").arg(target));
            } else if (step.move) {
                if (const std::error_code error = rename_over(step.source, target))
                    throw FileAccessError(
                        QStringLiteral("Cannot replace '%1': %2").arg(target, QString::fromStdString(error.message())));
            } else {
                // A copy goes through a temporary and a rename, so a failed copy leaves its target
                // whole.
                replace_with_temporary(target, copies[i]);
            }
            // The target's cached print is dropped because the step changed it.
            cache.forget(target);
        }
    } catch (const QuillaneError& error) {
        // A failure stops the remaining steps and keeps the journal and temporaries, so a later
        // recovery can plan again from what is on the disk.
        return QStringLiteral("%1 and could not be %2: %3. Close any program that uses these files and open them "
                              "again.")
            .arg(interrupted, forward ? QStringLiteral("completed") : QStringLiteral("put back"), error.message());
    }
    // Only after every step succeeds are the temporaries removed and the folders flushed, and then
    // the journal deleted. A crash before that point still leaves a record to repair.
    for (const JournalEntry& entry : journal.entries)
        QFile::remove(entry.temporary);
    flush_folders_of(journal);
    QFile::remove(journal.path);

    // A put-back set is reported together with the reason it could not be completed.
    if (!forward)
        return QStringLiteral("%1 and could not be completed (%2); the files have been put back as they were before it.")
            .arg(interrupted, why_not_forward);
    QString message = interrupted;
    if (!renamed.isEmpty())
        message += QStringLiteral(" (%1)").arg(renamed.join(QStringLiteral(", ")));
    message += QStringLiteral("; it has been completed.");
    if (has_backups)
        message += QStringLiteral(" The .bak files hold the files as they were before it.");
    return message;
}

// Before a target is written: an interrupted set that names it is repaired first (a save over
// half of it would be mixed again), and temporaries of ours that no journal needs are removed.
void prepare_targets(const QStringList& targets)
{
    // Recovery runs before cleanup, so the temporaries a repair needs still exist when it reads
    // them.
    for (const QString& message : recover_interrupted_writes(targets))
        quillane_log(message);
    QHash<QString, QSet<QString>> names_by_folder; // folder -> names of its targets
    for (const QString& target : targets) {
        const QFileInfo info(target);
        names_by_folder[info.absolutePath()].insert(info.fileName());
    }
    for (auto it = names_by_folder.cbegin(); it != names_by_folder.cend(); ++it) {
        const QDir dir(it.key());
        QSet<QString> needed; // temporaries a journal still names
        // Journals left unrepaired, such as those naming changed files, still protect their
        // temporaries from removal here.
        for (const QString& journal_path : journals_in(it.key()))
            if (const auto journal = read_journal(journal_path))
                for (const JournalEntry& entry : journal->entries)
                    needed.insert(entry.temporary);
        // One listing per folder: a batch saves many files side by side.
        for (const QString& name : dir.entryList({QStringLiteral("*") + OUR_MARK + QStringLiteral("*") + TEMPORARY_SUFFIX},
                                                 QDir::Files | QDir::Hidden)) {
            // The tail is 9 + 6 + 4 = 19 characters, so a temporary of 'a.dat' gives back 'a.dat'.
            // Only temporaries of the targets being written are removed, not those of other files
            // in the folder.
            const QString target_name = name.left(name.size() - OUR_TEMPORARY_TAIL_SIZE);
            const QString path = dir.absoluteFilePath(name);
            if (it.value().contains(target_name) && is_our_temporary_of(name, target_name) && !needed.contains(path)) {
                QFile::remove(path);
                quillane_log(QStringLiteral("Removed '%1', left by an interrupted save").arg(QDir::toNativeSeparators(path)));
            }
        }
    }
}

} // namespace

QByteArray read_whole_file(const QString& path)
{
    QFile file(path);
    // An absent file raises FileNotFoundError and an unreadable one FileAccessError, so callers
    // can tell the two apart.
    if (!QFileInfo::exists(path))
        throw FileNotFoundError(QStringLiteral("No such file: '%1'").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    return file.readAll();
}

// One file needs no journal because one rename replaces it whole. Recovery and cleanup still run,
// since the file may belong to an interrupted set.
void write_file_atomically(const QString& path, const QByteArray& data)
{
    const QString target = absolute(path);
    prepare_targets({target});
    replace_with_temporary(target, data);
}

void write_files_atomically(const QList<QPair<QString, QByteArray>>& files, const AtomicWriteOptions& options)
{
    if (files.isEmpty())
        return;
    // One file without a backup takes the single-file path, with no journal.
    if (files.size() == 1 && !options.keep_backups) {
        write_file_atomically(files.first().first, files.first().second);
        return;
    }
    QStringList targets;
    for (const auto& file : files) {
        const QString target = absolute(file.first);
        // Duplicates are found by the absolute, cleaned path, so 'a.dat' and './a.dat' count as
        // the same file.
        if (targets.contains(target))
            throw ValueError(QStringLiteral("'%1' is written twice in one save").arg(file.first));
        targets << target;
    }
    QStringList prepared = targets;
    // The .bak names are prepared too, so an interrupted set naming a backup is repaired, and
    // stale temporaries beside it are removed, before new ones are made.
    if (options.keep_backups)
        for (const QString& target : targets)
            prepared << target + QStringLiteral(".bak");
    prepare_targets(prepared);

    Journal journal;
    journal.job = options.job;
    std::vector<JournalEntry> backups, replaced;
    QStringList created;
    try {
        for (qsizetype i = 0; i < files.size(); ++i) {
            JournalEntry entry;
            entry.target = targets[i];
            entry.temporary = write_temporary(entry.target, files[i].second);
            created << entry.temporary;
            // The old print is taken from the target as it stands; this is what a backward repair
            // must restore.
            entry.old_print = fingerprint_of_file(entry.target);
            if (entry.old_print.size >= 0 && entry.old_print.sha256.isEmpty())
                throw FileAccessError(QStringLiteral("Cannot read '%1'").arg(entry.target));
            entry.new_print = fingerprint_of(files[i].second);
            replaced.push_back(entry);
        }
        if (options.keep_backups) {
            for (const JournalEntry& entry : replaced) {
                // Only an existing target gets a backup; a new file has no earlier content to
                // keep.
                if (entry.old_print.size < 0)
                    continue;
                JournalEntry backup;
                backup.target = entry.target + QStringLiteral(".bak");
                backup.temporary = link_temporary(entry.target, backup.target);
                created << backup.temporary;
                backup.backup = true;
                // The .bak should end with the target's old content, so that content is the
                // backup's new print.
                backup.new_print = entry.old_print;
                backups.push_back(backup);
            }
        }
        // The backups are renamed first: a set interrupted then still has all its old files.
        journal.entries = backups;
        journal.entries.insert(journal.entries.end(), replaced.begin(), replaced.end());
        // The journal is named after the first target, in that target's folder, and its entry
        // paths are relative to that folder.
        journal.path = our_name(targets.first(), JOURNAL_SUFFIX);
        // Named as a temporary of the first target, so that a kill right here leaves nothing unknown.
        const QString journal_temporary = write_temporary(targets.first(), journal_bytes(journal), false);
        created << journal_temporary;
        // Renaming the complete temporary into place means a journal under its final name is
        // always whole, which recover_interrupted_writes relies on.
        if (const std::error_code error = rename_over(journal_temporary, journal.path))
            throw FileAccessError(
                QStringLiteral("Cannot write '%1': %2").arg(journal.path, QString::fromStdString(error.message())));
        // The journal's temporary no longer exists under its old name, so it leaves the cleanup
        // list.
        created.removeLast();
        // The journal's rename must be on the disk before the first target is replaced, or a crash
        // could leave replaced files with no record.
        flush_folder_to_disk(QFileInfo(journal.path).absolutePath());
    } catch (...) {
        // Any failure before the first rename removes every file made so far and rethrows; no
        // target has changed yet.
        for (const QString& path : created)
            QFile::remove(path);
        throw;
    }

    const int count = static_cast<int>(journal.entries.size());
    if (rename_hook())
        rename_hook()(0);
    for (int i = 0; i < count; ++i) {
        const JournalEntry& entry = journal.entries[static_cast<size_t>(i)];
        if (const std::error_code error = rename_over(entry.temporary, entry.target)) {
            const QString reason = QString::fromStdString(error.message());
            // A failure on the first rename leaves every target as it was, so all our files and
            // the journal are removed. A later failure leaves the journal and the remaining
            // temporaries in place for recover_interrupted_writes.
            if (i == 0) {
                for (const QString& path : created)
                    QFile::remove(path);
                QFile::remove(journal.path);
                throw FileAccessError(QStringLiteral("Cannot replace '%1': %2 (nothing was replaced)").arg(entry.target, reason));
            }
            // Example: with three entries, a failure at i = 2 reports that 2 of the 3 files were
            // replaced.
            throw FileAccessError(QStringLiteral("Cannot replace '%1': %2 (%3 of the %4 files were replaced; the others "
                                                 "are written beside them, and opening these files again completes "
                                                 "the save)")
                                      .arg(entry.target, reason)
                                      .arg(i)
                                      .arg(count));
        }
        if (rename_hook())
            rename_hook()(i + 1);
    }
    // The folders are flushed before the journal is deleted, so the renames are durable by the
    // time their record is gone.
    flush_folders_of(journal);
    QFile::remove(journal.path);
}

QStringList recover_interrupted_writes(const QStringList& paths)
{
    // Targets and journal entries are compared through same_file_key, which ignores case where the
    // system does.
    QSet<QString> wanted;
    QStringList folders;
    for (const QString& path : paths) {
        if (path.isEmpty())
            continue;
        const QString target = absolute(path);
        wanted.insert(same_file_key(target));
        const QString folder = QFileInfo(target).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    QStringList messages;
    for (const QString& folder : folders) {
        // Each folder holding a requested path is searched once, and each journal in it is read
        // once per call.
        for (const QString& journal_path : journals_in(folder)) {
            const std::optional<Journal> journal = read_journal(journal_path);
            if (!journal) {
                // A journal is written whole: one that does not read is not ours to act on.
                for (const QString& target : wanted)
                    if (same_file_key(file_name(journal_path)).startsWith(file_name(target) + OUR_MARK))
                        messages << QStringLiteral("'%1' does not read as the record of an interrupted save; it was "
                                                   "left as it is. Check %2, then delete it.")
                                        .arg(QDir::toNativeSeparators(journal_path), file_name(target));
                continue;
            }
            // A journal is repaired when any of its entries, backups included, targets a requested
            // path. The repair then covers every file of its set.
            bool named = false;
            for (const JournalEntry& entry : journal->entries)
                named = named || wanted.contains(same_file_key(entry.target));
            if (!named)
                continue;
            // Each repair adds one message, whether it completed the set, put it back or refused.
            messages << repair(*journal);
        }
    }
    return messages;
}

void set_atomic_write_rename_hook(std::function<void(int renamed)> hook)
{
    // Replaces the shared hook; an empty function stops the calls.
    rename_hook() = std::move(hook);
}

/*
 * Turns an archive tree's texts into rows and back. A recursive walk finds every .msd and wmset
 * text file, following nested archives and recording the chain of .fs entry indices that leads to
 * each. Export reads and decodes each file as it is found. Import first loads every file and
 * checks and applies all rows in memory; only then does it rebuild the changed files' archives
 * from the innermost outward, replacing just the parts whose bytes changed. Progress counts the
 * top archive's text-bearing and nested entries: once for export, twice for import (check pass,
 * then build pass).
 */
#include "fstexttable.h"

#include "csvtable.h"
#include "gamedata.h"
#include "msdfile.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "wmsetfile.h"

#include <QHash>
#include <QSet>
#include <functional>
#include <map>
#include <memory>
#include <variant>

const QString FsTextTable::CSV_DELIMITER = QStringLiteral("|");
const QString FsTextTable::CSV_QUOTE = QStringLiteral("§");
const QStringList FsTextTable::CSV_HEADER = {QStringLiteral("File"), QStringLiteral("Index"), QStringLiteral("Text")};

namespace {

enum class TextKind { NONE,
                      MSD,
                      WMSET };

TextKind text_kind(const QString& path)
{
    // Only the last path component decides the kind, whether the path uses backslashes or slashes,
    // so "a\b/c.MSD" is judged by "c.MSD".
    const QString name = path.section(QLatin1Char('\\'), -1).section(QLatin1Char('/'), -1);
    if (name.endsWith(QLatin1String(".msd"), Qt::CaseInsensitive))
        return TextKind::MSD;
    if (WmsetFile::is_wmset_name(name))
        return TextKind::WMSET;
    return TextKind::NONE;
}

// A wmset file gives one row key per text section, e.g. "x.obj" and section 13 give "x.obj#13";
// import looks the same key up in lower case.
QString section_key(const QString& path, int section)
{
    return path + QLatin1Char('#') + QString::number(section);
}

// Where a text file lies: the nested archives (their .fs entry indices) from the top down, and its entry.
struct TextFileRef {
    // Fs entry indices of the nested archives from the top archive down; empty for a file in the
    // top archive itself.
    QVector<int> chain;
    // The file's entry index inside the innermost of those archives.
    int entry = -1;
    TextKind kind = TextKind::NONE;
    QString path;
};

using TextFileVisitor = std::function<void(const FsArchive& archive, const TextFileRef& ref)>;

// Depth-first: a nested archive's entry is replaced by the walk of its contents, so that .fs is
// never itself judged as a text file, and visits inside it carry the extended chain.
void walk(const FsArchive& archive, const QVector<int>& chain, const TextFileVisitor& visit)
{
    const QVector<FsEntry>& entries = archive.entries();
    for (int i = 0; i < entries.size(); ++i) {
        if (const auto nested = archive.nested_triple(i)) {
            walk(archive.open_nested(*nested), chain + QVector<int>{i}, visit);
            continue;
        }
        const TextKind kind = text_kind(entries[i].path);
        if (kind != TextKind::NONE)
            visit(archive, {chain, i, kind, entries[i].path});
    }
}

// The top archive's entries that hold texts or nested archives: one progress step each.
QVector<int> top_level_steps(const FsArchive& archive)
{
    // Counting these ahead lets the observer's maximum match the set_value calls that
    // walk_with_progress makes, one per entry listed here.
    QVector<int> steps;
    for (int i = 0; i < archive.entries().size(); ++i)
        if (archive.nested_triple(i) || text_kind(archive.entries()[i].path) != TextKind::NONE)
            steps.append(i);
    return steps;
}

// Walks the top archive one step at a time, reporting each and stopping when asked to.
void walk_with_progress(const FsArchive& archive, ProgressObserver* progress, int value_offset, int maximum,
                        const TextFileVisitor& visit)
{
    const QVector<int> steps = top_level_steps(archive);
    if (progress)
        progress->set_maximum(maximum > 0 ? maximum : static_cast<int>(steps.size()));
    for (int k = 0; k < steps.size(); ++k) {
        const int i = steps[k];
        if (progress) {
            // Checked before each step, so a cancel throws before the next top entry is read, and
            // whatever the visitor gathered is dropped with the exception.
            if (progress->cancelled())
                throw CancelledError(QStringLiteral("Cancelled: nothing was written"));
            progress->set_value(value_offset + k, archive.entries()[i].path);
        }
        if (const auto nested = archive.nested_triple(i))
            walk(archive.open_nested(*nested), {i}, visit);
        else
            visit(archive, {{}, i, text_kind(archive.entries()[i].path), archive.entries()[i].path});
    }
}

QString entry_what(const FsArchive& archive, const TextFileRef& ref)
{
    return QStringLiteral("%1: '%2'").arg(archive.name(), ref.path);
}

// A parsed text file waiting for its edits.
struct LoadedFile {
    TextFileRef ref;
    // Index 1 holds an .msd file and index 2 a wmset file; the code reaches them with std::get<1>
    // and std::get<2> chosen by the ref's kind, and the monostate is only the empty start.
    std::variant<std::monostate, std::unique_ptr<MsdFile>, std::unique_ptr<WmsetFile>> file;
    bool changed = false;
};

// Changes below one archive: new content of its own entries and changes in its nested archives.
struct ChangeNode {
    // Keyed by entry index within this archive: the rebuilt bytes of a changed text file.
    QHash<int, QByteArray> contents;
    // Keyed by the nested archive's .fs entry index; std::map keeps them in ascending order, so
    // children are rebuilt in index order.
    std::map<int, ChangeNode> nested;
};

// Rebuilds bottom-up: each nested child is rebuilt first, then this archive with the children's
// new parts as replacements. `step` runs once per direct child only; deeper levels get an empty
// callback.
FsTriple apply_changes(const FsArchive& archive, const ChangeNode& node, const std::function<void()>& step)
{
    QHash<int, QByteArray> replacements = node.contents;
    for (const auto& [fs_index, child] : node.nested) {
        // Dereferenced without a check: a node exists only where the walk found a nested archive
        // at this index.
        const FsNestedTriple triple = *archive.nested_triple(fs_index);
        const FsArchive nested = archive.open_nested(triple);
        const FsTriple rebuilt = apply_changes(nested, child, {});
        const FsTriple& before = nested.triple();
        // Only parts whose bytes differ are replaced, so an unchanged .fi or .fl keeps its stored
        // entry.
        if (rebuilt.fs != before.fs)
            replacements.insert(triple.fs, rebuilt.fs);
        if (rebuilt.fi != before.fi)
            replacements.insert(triple.fi, rebuilt.fi);
        if (rebuilt.fl != before.fl)
            replacements.insert(triple.fl, rebuilt.fl);
        if (step)
            step();
    }
    return archive.rebuild(replacements);
}

} // namespace

QVector<FsTextRow> FsTextTable::export_texts(const FsArchive& archive, ProgressObserver* progress) const
{
    QVector<FsTextRow> rows;
    QSet<QString> seen;
    walk_with_progress(archive, progress, 0, 0, [&](const FsArchive& owner, const TextFileRef& ref) {
        // Paths are compared in lower case across the whole tree, because a row's file name is the
        // only key for finding the file again on import.
        if (seen.contains(ref.path.toLower()))
            throw ArchiveError(QStringLiteral("%1: a second text file with this path; its rows could not be told apart")
                                   .arg(entry_what(owner, ref)));
        seen.insert(ref.path.toLower());
        const QByteArray bytes = owner.read(ref.entry);
        if (ref.kind == TextKind::MSD) {
            const MsdFile msd(bytes, entry_what(owner, ref));
            for (qsizetype t = 0; t < msd.size(); ++t)
                rows.append({ref.path, static_cast<int>(t), m_game_data.translate_hex_to_str(msd.text(t))});
        } else {
            const WmsetFile wmset(bytes, entry_what(owner, ref));
            for (int section : WmsetFile::TEXT_SECTIONS)
                for (qsizetype t = 0; t < wmset.text_count(section); ++t)
                    rows.append({section_key(ref.path, section), static_cast<int>(t),
                                 m_game_data.translate_hex_to_str(wmset.text(section, t))});
        }
    });
    // Set to the step count so the bar ends full; the last step only reported count − 1.
    if (progress)
        progress->set_value(static_cast<int>(top_level_steps(archive).size()), QString());
    return rows;
}

FsTriple FsTextTable::import_texts(const FsArchive& archive, const QVector<FsTextRow>& rows, ProgressObserver* progress,
                                   int* changed_files) const
{
    // Check pass: read every text file once and hold the rows' new texts in them.
    std::vector<LoadedFile> files;
    // A wmset file also gets its bare path with -1, only so that a row naming the file without a
    // section gets the specific error below.
    QHash<QString, std::pair<size_t, int>> by_key; // row file (lower case) -> file, section (-1 for .msd)
    const int steps = static_cast<int>(top_level_steps(archive).size());
    // Maximum 2 × steps: this pass reports 0 to steps − 1 and the build pass the rest.
    walk_with_progress(archive, progress, 0, 2 * steps, [&](const FsArchive& owner, const TextFileRef& ref) {
        LoadedFile loaded;
        loaded.ref = ref;
        const QByteArray bytes = owner.read(ref.entry);
        const size_t position = files.size();
        // Same rule as export: a second file with an already seen lower-case path would make the
        // row keys ambiguous.
        if (by_key.contains(ref.path.toLower()))
            throw ArchiveError(QStringLiteral("%1: a second text file with this path; rows could not be told apart")
                                   .arg(entry_what(owner, ref)));
        if (ref.kind == TextKind::MSD) {
            loaded.file = std::make_unique<MsdFile>(bytes, entry_what(owner, ref));
            by_key.insert(ref.path.toLower(), {position, -1});
        } else {
            loaded.file = std::make_unique<WmsetFile>(bytes, entry_what(owner, ref));
            for (int section : WmsetFile::TEXT_SECTIONS)
                by_key.insert(section_key(ref.path, section).toLower(), {position, section});
            by_key.insert(ref.path.toLower(), {position, -1});
        }
        files.push_back(std::move(loaded));
    });

    QSet<QPair<QString, int>> seen_rows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const FsTextRow& row = rows[r];
        // r + 2 counts from 1 and steps over the header line.
        const QString where = QStringLiteral("Row %1 (%2, text %3)").arg(r + 2).arg(row.file).arg(row.index);
        // File names match case-insensitively, as every key was stored in lower case.
        const auto found = by_key.constFind(row.file.toLower());
        if (found == by_key.cend())
            throw ValueError(QStringLiteral("%1: the archive has no text file '%2'").arg(where, row.file));
        LoadedFile& loaded = files[found->first];
        const int section = found->second;
        if (loaded.ref.kind == TextKind::WMSET && section < 0)
            throw ValueError(QStringLiteral("%1: name the text section as '%2#13' or '%2#31'").arg(where, row.file));
        // Duplicates are found by lower-case file and index, so "A.msd" text 3 and "a.msd" text 3
        // clash.
        if (seen_rows.contains({row.file.toLower(), row.index}))
            throw ValueError(QStringLiteral("%1: the same text appears in an earlier row").arg(where));
        seen_rows.insert({row.file.toLower(), row.index});
        // Section -1 means an .msd file; any other value is a section of the wmset file. The count
        // bounds the row's index.
        const qsizetype count = section < 0 ? std::get<1>(loaded.file)->size() : std::get<2>(loaded.file)->text_count(section);
        if (row.index < 0 || row.index >= count)
            throw ValueError(QStringLiteral("%1: the file has %2 text(s)").arg(where).arg(count));
        const QByteArray before =
            section < 0 ? std::get<1>(loaded.file)->text(row.index) : std::get<2>(loaded.file)->text(section, row.index);
        if (m_game_data.translate_hex_to_str(before) == row.text)
            continue; // untouched: the stored bytes stay, whatever the codec would make of them
        QByteArray encoded;
        try {
            // Codec errors are rethrown as ValueError carrying the row's place, so the caller sees
            // which line failed.
            encoded = m_game_data.translate_str_to_hex(row.text);
        } catch (const QuillaneError& error) {
            throw ValueError(QStringLiteral("%1: the text cannot be encoded: %2").arg(where, error.message()));
        }
        if (encoded.contains('\0'))
            throw ValueError(QStringLiteral("%1: the text holds a 0x00 byte, which would end it early").arg(where));
        // A text that decodes differently yet encodes to the stored bytes leaves the file
        // unchanged.
        if (encoded == before)
            continue;
        if (section < 0)
            std::get<1>(loaded.file)->set_text(row.index, encoded);
        else
            std::get<2>(loaded.file)->set_text(section, row.index, encoded);
        // Only files with a real byte change are marked; this flag drives both the rebuild and the
        // changed_files count.
        loaded.changed = true;
    }

    // Build pass: only the archives that hold a changed file are rebuilt, inside out.
    ChangeNode root;
    int changed = 0;
    for (const LoadedFile& loaded : files) {
        if (!loaded.changed)
            continue;
        // The chain is followed from the root, creating each nested node on first use, so files in
        // the same nested archive share one node.
        ChangeNode* node = &root;
        for (int fs_index : loaded.ref.chain)
            node = &node->nested[fs_index];
        node->contents.insert(loaded.ref.entry, loaded.ref.kind == TextKind::MSD ? std::get<1>(loaded.file)->to_bytes()
                                                                                 : std::get<2>(loaded.file)->to_bytes());
        // Counts files, not archives: two edited files in one nested archive count as two.
        ++changed;
    }
    if (changed_files)
        *changed_files = changed;
    int done = 0;
    // Only direct children of the top archive count as build steps.
    const int nested_count = static_cast<int>(root.nested.size());
    const FsTriple result = apply_changes(archive, root, [&] {
        ++done;
        if (progress) {
            if (progress->cancelled())
                throw CancelledError(QStringLiteral("Cancelled: nothing was written"));
            // Spreads the second half over the changed top-level nested archives: with steps = 10
            // and 4 of them the values are 12, 15, 17 and 20.
            progress->set_value(steps + (nested_count > 0 ? done * steps / nested_count : steps), QString());
        }
    });
    // Sets the end even when no nested archive changed and the step callback never ran.
    if (progress)
        progress->set_value(2 * steps, QString());
    return result;
}

QByteArray FsTextTable::to_csv(const QVector<FsTextRow>& rows)
{
    QVector<QStringList> table;
    table.reserve(rows.size() + 1);
    // The header row goes first; from_csv refuses a table without it.
    table.append(CSV_HEADER);
    for (const FsTextRow& row : rows)
        table.append({row.file, QString::number(row.index), row.text});
    return csvtable::write(table, CSV_DELIMITER, CSV_QUOTE);
}

QVector<FsTextRow> FsTextTable::from_csv(const QByteArray& bytes)
{
    const QVector<QStringList> table = csvtable::read(bytes, CSV_DELIMITER, CSV_QUOTE);
    // Only the column count and the first header name, case-insensitively, are checked; the other
    // header cells may read anything.
    if (table.isEmpty() || table[0].size() != CSV_HEADER.size() ||
        table[0][0].compare(CSV_HEADER[0], Qt::CaseInsensitive) != 0)
        throw ValueError(QStringLiteral("The CSV does not start with the header row '%1'").arg(CSV_HEADER.join(CSV_DELIMITER)));
    QVector<FsTextRow> rows;
    rows.reserve(table.size() - 1);
    for (qsizetype r = 1; r < table.size(); ++r) {
        const QStringList& fields = table[r];
        // A line with nothing on it reads as one empty field and is skipped instead of failing the
        // column count.
        if (fields.size() == 1 && fields[0].isEmpty())
            continue; // a blank line
        if (fields.size() != CSV_HEADER.size())
            throw ValueError(QStringLiteral("Row %1 has %2 field(s) instead of %3").arg(r + 1).arg(fields.size()).arg(CSV_HEADER.size()));
        bool ok = false;
        // Surrounding spaces are trimmed before parsing, so " 7" is accepted; a negative number
        // parses here and is refused by import's range check.
        const int index = fields[1].trimmed().toInt(&ok);
        if (!ok)
            throw ValueError(QStringLiteral("Row %1: the index '%2' is not a number").arg(r + 1).arg(fields[1]));
        rows.append({fields[0], index, fields[2]});
    }
    return rows;
}

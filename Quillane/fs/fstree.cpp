/*
 * Maps between an archive and a folder tree of files keyed by relative path. Unpacking passes each
 * entry to a writer callback. When recursive, a nested archive appears in the tree as its path
 * list (.fl) beside its unpacked entries, with no .fs or .fi. Packing reverses this: a .fl without
 * its .fs beside it is taken as a nested archive. The files it lists are claimed by it, and it is
 * built from its list inside the archive that holds it. A previous archive (`like`) supplies entry
 * order, path spelling, line ends and the stored bytes of unchanged entries.
 */
#include "fstree.h"

#include "progressobserver.h"
#include "quillaneerrors.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <climits>
#include <limits>
#include <optional>

namespace fstree {

namespace {

QString lower(const QString& text)
{
    return text.toLower();
}

QString with_suffix(const QString& path, QChar letter)
{
    // "x.fl" -> "x.fs" / "x.fi", keeping the extension's letter case.
    return path.left(path.size() - 1) + (path.back().isUpper() ? letter.toUpper() : letter);
}

void check_cancel(ProgressObserver* progress)
{
    if (progress && progress->cancelled())
        throw CancelledError(QStringLiteral("Cancelled: nothing was written"));
}

// --- unpacking ----------------------------------------------------------------------------------

class Unpacker {
public:
    Unpacker(bool recursive, const FileWriter& write) : m_recursive(recursive), m_write(write) {}

    // `nested_parts` holds the .fi and .fl indices of this archive's nested archives; they are
    // skipped because the nested .fs entry emits the .fl and unpacks the rest.
    void entry(const FsArchive& archive, int index, const QSet<int>& nested_parts)
    {
        if (m_recursive) {
            if (const auto nested = archive.nested_triple(index)) {
                // The nested archive's .fl is written as a tree file but its .fs and .fi are not,
                // which is what the packer looks for.
                emit_file(archive, nested->fl, archive.read(nested->fl));
                const FsArchive child = archive.open_nested(*nested);
                // Computed per archive, so each nested level skips its own nested archives' .fi
                // and .fl.
                const QSet<int> child_parts = nested_parts_of(child);
                for (int i = 0; i < child.entries().size(); ++i)
                    if (!child_parts.contains(i))
                        this->entry(child, i, child_parts);
                return;
            }
            if (nested_parts.contains(index))
                return;
        }
        emit_file(archive, index, archive.read(index));
    }

    QSet<int> nested_parts_of(const FsArchive& archive) const
    {
        QSet<int> parts;
        // Empty when not recursive: every entry is then written as stored, nested archives
        // included.
        if (m_recursive)
            for (const FsNestedTriple& nested : archive.nested_triples())
                parts << nested.fi << nested.fl;
        return parts;
    }

private:
    void emit_file(const FsArchive& archive, int index, const QByteArray& content)
    {
        const QString what = QStringLiteral("%1: entry '%2'").arg(archive.name(), archive.entries()[index].path);
        // tree_path throws for a rooted path or one with "..", before anything is written for this
        // entry.
        const QString path = tree_path(archive.entries()[index].path, what);
        // Collisions are checked on the lower-case path, so "A.msd" and "a.msd" from two entries
        // clash even on a case-sensitive file system.
        const QString key = lower(path);
        if (const auto other = m_files.constFind(key); other != m_files.cend())
            throw ArchiveError(QStringLiteral("%1 would be unpacked to '%2', where %3 already goes").arg(what, path, *other));
        if (m_folders.contains(key))
            throw ArchiveError(QStringLiteral("%1 would be unpacked to '%2', a folder of other files").arg(what, path));
        // No file may stand where another one needs a folder.
        for (qsizetype slash = key.indexOf(QLatin1Char('/')); slash >= 0; slash = key.indexOf(QLatin1Char('/'), slash + 1)) {
            // For "a/b/c" the prefixes "a" and "a/b" are checked against files and recorded as
            // folders.
            const QString folder = key.left(slash);
            if (const auto other = m_files.constFind(folder); other != m_files.cend())
                throw ArchiveError(QStringLiteral("%1 would be unpacked below '%2', which is the file of %3").arg(what, path.left(slash), *other));
            m_folders.insert(folder);
        }
        // `what` is kept so a later collision can name the entry that took this path.
        m_files.insert(key, what);
        m_write(path, content);
    }

    bool m_recursive;
    const FileWriter& m_write;
    QHash<QString, QString> m_files; // lower-case path -> what put it there
    QSet<QString> m_folders;
};

// --- packing ------------------------------------------------------------------------------------

class Packer {
public:
    explicit Packer(const TreeFiles& files) : m_files(files)
    {
        // m_by_key is a QMap, so top() visits paths in lower-case order.
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            m_by_key.insert(lower(it.key()), it.key());
        // A path list without its .fs beside it stands for a nested archive that was unpacked.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString key = lower(it.key());
            // E.g. "sub/x.fl" with no "sub/x.fs" is a manifest; a .fl whose .fs is in the tree is
            // an ordinary file.
            if (key.endsWith(QLatin1String(".fl")) && !m_by_key.contains(key.left(key.size() - 1) + QLatin1Char('s')))
                m_manifests.insert(key);
        }
        for (const QString& manifest : std::as_const(m_manifests)) {
            for (const QString& line : FsArchive::parse_fl(files.value(m_by_key.value(manifest)))) {
                const QString key = lower(tree_path(line, QStringLiteral("'%1'").arg(m_by_key.value(manifest))));
                // A listed .fs or .fi of a nested archive is rebuilt from its manifest, not looked
                // up in the tree.
                if (virtual_part(key))
                    continue;
                if (!m_by_key.contains(key))
                    throw ArchiveError(QStringLiteral("'%1' lists '%2', which is not in the folder").arg(m_by_key.value(manifest), line));
                // Each file may belong to one manifest only, so it is packed once.
                if (m_claimed.contains(key))
                    throw ArchiveError(QStringLiteral("'%1' is listed by both '%2' and '%3'")
                                           .arg(m_by_key.value(key), m_by_key.value(m_claimed.value(key)), m_by_key.value(manifest)));
                // Claimed files are left out of the top archive's lines; only their manifest
                // brings them in.
                m_claimed.insert(key, manifest);
            }
        }
    }

    FsTriple top(const FsArchive* like, ProgressObserver* progress)
    {
        QVector<QString> lines;
        for (auto it = m_by_key.cbegin(); it != m_by_key.cend(); ++it) {
            if (m_claimed.contains(it.key()))
                continue;
            const QString line = fl_path(it.value());
            if (m_manifests.contains(it.key())) {
                // A nested archive at the top is listed as its .fs and .fi followed by its .fl,
                // all built from the manifest.
                lines << with_suffix(line, QLatin1Char('s')) << with_suffix(line, QLatin1Char('i'));
            }
            lines << line;
        }
        // No stored path list for the top, so build sorts its lines.
        return build(lines, like, nullptr, progress);
    }

private:
    // The .fs or .fi of a nested archive whose path list is in the tree.
    std::optional<QString> virtual_part(const QString& key) const
    {
        // Only a .fs or .fi path can be a rebuilt part; the result names the manifest that builds
        // it.
        if (!key.endsWith(QLatin1String(".fs")) && !key.endsWith(QLatin1String(".fi")))
            return std::nullopt;
        const QString manifest = key.left(key.size() - 1) + QLatin1Char('l');
        // A real file at that path in the tree is used as it is instead.
        if (m_manifests.contains(manifest) && !m_by_key.contains(key))
            return manifest;
        return std::nullopt;
    }

    // An archive of `lines`; `fl_bytes` is its path list as stored (nested archives), or none (top).
    FsTriple build(QVector<QString> lines, const FsArchive* like, const QByteArray* fl_bytes, ProgressObserver* progress)
    {
        // Entries of `like` by their place in the tree.
        QHash<QString, int> like_index;
        // Both sides are keyed by tree_path in lower case, so a different stored spelling or
        // letter case of the same place still matches.
        if (like)
            for (int i = 0; i < like->entries().size(); ++i)
                like_index.insert(lower(tree_path(like->entries()[i].path, like->name())), i);

        if (!fl_bytes) {
            // The order of `like` for entries it has, then the others sorted by path.
            std::stable_sort(lines.begin(), lines.end(), [&](const QString& a, const QString& b) {
                const int ia = like_index.value(lower(tree_path(a, {})), -1);
                const int ib = like_index.value(lower(tree_path(b, {})), -1);
                if (ia >= 0 || ib >= 0)
                    return ib < 0 || (ia >= 0 && ia < ib);
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
        }
        // Nested builds pass no observer, so the bar counts top-level lines only.
        if (progress)
            progress->set_maximum(static_cast<int>(lines.size()));

        QVector<FsEntryOut> out;
        QVector<int> like_of(lines.size(), -1);
        QHash<QString, FsTriple> nested_built; // manifest -> its archive
        for (int k = 0; k < lines.size(); ++k) {
            check_cancel(progress);
            if (progress)
                progress->set_value(k, lines[k]);
            const QString key = lower(tree_path(lines[k], QStringLiteral("'%1'").arg(lines[k])));
            const int li = like_index.value(key, -1);
            like_of[k] = li;
            FsEntryOut entry;
            // A kept entry keeps its stored path spelling from `like`; a new one uses the line.
            entry.path = li >= 0 ? like->entries()[li].path : lines[k];
            QByteArray content;
            const auto manifest = virtual_part(key);
            const QString nested_manifest = manifest ? *manifest : (m_manifests.contains(key) ? key : QString());
            if (!nested_manifest.isEmpty()) {
                // Cached per manifest, as its .fs, .fi and .fl lines all come from one build.
                if (!nested_built.contains(nested_manifest))
                    nested_built.insert(nested_manifest, nested(nested_manifest, like, like_index));
                const FsTriple& triple = nested_built[nested_manifest];
                content = key.endsWith(QLatin1String(".fs")) ? triple.fs : key.endsWith(QLatin1String(".fi")) ? triple.fi
                                                                                                              : triple.fl;
            } else {
                content = m_files.value(m_by_key.value(key));
            }
            // Entry sizes are stored in 32 bits.
            if (content.size() > std::numeric_limits<quint32>::max())
                throw ValueError(QStringLiteral("'%1' is too large for an archive entry").arg(lines[k]));
            entry.size = static_cast<quint32>(content.size());
            entry.compression = static_cast<quint32>(NEW_ENTRY_COMPRESSION);
            if (li >= 0) {
                const FsEntry& old = like->entries()[li];
                // An uncompressed entry stays uncompressed; any other compression becomes LZSS
                // when the content changes.
                entry.compression = old.compression == static_cast<quint32>(FsCompression::NONE)
                                        ? old.compression
                                        : static_cast<quint32>(FsCompression::LZSS);
                // Identical content keeps the old compression and stored bytes verbatim; the size
                // is compared first, so a size change skips reading the old entry.
                if (old.size == content.size() && same_content(*like, li, content)) {
                    entry.compression = old.compression;
                    entry.stored = like->stored_bytes(li);
                }
            }
            // Null means no stored bytes were reused, so the content is stored afresh.
            if (entry.stored.isNull())
                entry.stored = FsArchive::store(content, entry.compression);
            out.append(std::move(entry));
        }

        // The .fs keeps the physical order of `like` for its entries; new ones follow.
        QVector<int> order(out.size());
        for (int k = 0; k < order.size(); ++k)
            order[k] = k;
        if (like) {
            // rank maps an index in `like` to its place in the .fs: physical order [2, 0, 1] gives
            // rank[2] = 0, rank[0] = 1 and rank[1] = 2.
            QVector<int> rank(like->entries().size());
            const QVector<int> physical = like->physical_order();
            for (int r = 0; r < physical.size(); ++r)
                rank[physical[r]] = r;
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                // New entries get INT_MAX; the stable sort keeps them after all old ones, in line
                // order.
                const int ra = like_of[a] >= 0 ? rank[like_of[a]] : INT_MAX;
                const int rb = like_of[b] >= 0 ? rank[like_of[b]] : INT_MAX;
                return ra < rb;
            });
        }
        // Line ends follow `like`; a new archive uses CRLF with a final line end.
        const QByteArray line_end = like ? like->fl_line_end() : QByteArray("\r\n");
        FsTriple triple = FsArchive::write(out, order, line_end, like ? like->fl_final_line_end() : true);
        if (fl_bytes)
            triple.fl = *fl_bytes; // a nested archive's path list is the file in the tree, as it is
        if (progress)
            progress->set_value(static_cast<int>(lines.size()), QString());
        return triple;
    }

    FsTriple nested(const QString& manifest, const FsArchive* like, const QHash<QString, int>& like_index)
    {
        // Stops a manifest that reaches itself through the archives it lists, which would
        // otherwise recurse without end.
        if (m_building.contains(manifest))
            throw ArchiveError(QStringLiteral("'%1' lists itself (through the archives it lists)").arg(m_by_key.value(manifest)));
        m_building.insert(manifest);
        // The previous archive of the same place, when `like` has one that can be opened.
        std::optional<FsArchive> like_nested;
        if (like) {
            // The parent's like_index holds the nested archive's .fs under the manifest's path
            // with its last letter changed from l to s.
            const int like_fs = like_index.value(manifest.left(manifest.size() - 1) + QLatin1Char('s'), -1);
            if (like_fs >= 0)
                if (const auto triple = like->nested_triple(like_fs))
                    like_nested.emplace(like->open_nested(*triple));
        }
        const QByteArray fl = m_files.value(m_by_key.value(manifest));
        // Passing the path list keeps its line order, since build sorts only when none is given.
        FsTriple triple = build(FsArchive::parse_fl(fl), like_nested ? &*like_nested : nullptr, &fl, nullptr);
        // Only manifests on the current recursion path stay marked.
        m_building.remove(manifest);
        return triple;
    }

    static bool same_content(const FsArchive& like, int index, const QByteArray& content)
    {
        try {
            return like.read(index) == content;
        } catch (const ArchiveError&) {
            return false; // unreadable before (damaged, or a kind not read here): stored anew
        }
    }

    const TreeFiles& m_files;
    QMap<QString, QString> m_by_key;   // lower-case path -> path as in the tree (sorted)
    QSet<QString> m_manifests;         // lower-case paths of nested archives' path lists
    QHash<QString, QString> m_claimed; // lower-case path -> the manifest that lists it
    QSet<QString> m_building;
};

} // namespace

QString tree_path(const QString& fl_path, const QString& what)
{
    QString rest = fl_path;
    // The archive's root prefix or a drive root such as "D:\" is stripped; any other leading slash
    // or backslash is refused.
    if (rest.startsWith(FL_ROOT, Qt::CaseInsensitive))
        rest = rest.mid(FL_ROOT.size());
    else if (rest.size() >= 3 && rest[0].isLetter() && rest[1] == QLatin1Char(':') &&
             (rest[2] == QLatin1Char('\\') || rest[2] == QLatin1Char('/')))
        rest = rest.mid(3);
    else if (rest.startsWith(QLatin1Char('\\')) || rest.startsWith(QLatin1Char('/')))
        throw ArchiveError(QStringLiteral("%1: the path '%2' is rooted outside the game's folders").arg(what, fl_path));
    // Backslashes become slashes, so "sub\a.msd" becomes "sub/a.msd".
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = rest.split(QLatin1Char('/'));
    // Empty parts (doubled or trailing slashes), "." and ".." and any ':' are refused, leaving a
    // plain relative path.
    for (const QString& part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            throw ArchiveError(QStringLiteral("%1: the path '%2' would leave the destination folder or is not a plain path")
                                   .arg(what, fl_path));
    return rest;
}

QString fl_path(const QString& tree_path)
{
    QString path = tree_path;
    // Reverses tree_path for the paths it returns: slashes back to backslashes under the archive
    // root.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return FL_ROOT + path;
}

void unpack(const FsArchive& archive, bool recursive, const FileWriter& write, ProgressObserver* progress)
{
    Unpacker unpacker(recursive, write);
    // The top archive's nested .fi and .fl indices are found once and skipped at every step.
    const QSet<int> parts = unpacker.nested_parts_of(archive);
    const int count = static_cast<int>(archive.entries().size());
    if (progress)
        progress->set_maximum(count);
    for (int i = 0; i < count; ++i) {
        check_cancel(progress);
        if (progress)
            progress->set_value(i, archive.entries()[i].path);
        // One progress step per top entry; a nested archive's contents are unpacked within its
        // step.
        unpacker.entry(archive, i, parts);
    }
    if (progress)
        progress->set_value(count, QString());
}

FsTriple pack(const TreeFiles& files, const FsArchive* like, ProgressObserver* progress)
{
    // The constructor checks every manifest's list before any building starts.
    Packer packer(files);
    return packer.top(like, progress);
}

} // namespace fstree

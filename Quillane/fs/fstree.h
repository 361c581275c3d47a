#pragma once
// An archive as a folder tree and back. A path of the list becomes a relative path: the game's
// root "C:\ff8\Data\" (or just a drive) is dropped and backslashes become slashes, so
// "C:\ff8\Data\eng\FIELD\mapdata\bc\bccent12\bccent12.msd" lies at "eng/FIELD/mapdata/bc/bccent12/bccent12.msd".
//
// Unpacked recursively, a nested archive's files go to their own paths the same way (a field's
// files land in its own folder), and of its three entries only the path list (".fl") is written:
// it names the nested archive's files in their order, so packing can put them back inside it.
#include "fsarchive.h"

#include <QMap>
#include <QString>
#include <functional>

class ProgressObserver;

namespace fstree {

// The game's root of every listed path.
inline const QString FL_ROOT = QStringLiteral("C:\\ff8\\Data\\");

// Throws ArchiveError (prefixed with `what`) for a path that would leave the tree: "..", ".",
// empty parts, a second drive, a path rooted elsewhere.
QString tree_path(const QString& fl_path, const QString& what);
QString fl_path(const QString& tree_path);

// Calls `write` for each file of the unpacked tree, in archive order, after checking that its
// path is safe and that no two files (in any letter case) share a path. Reading fails on the
// first entry that cannot be read (ArchiveError naming it).
using FileWriter = std::function<void(const QString& tree_path, const QByteArray& content)>;
void unpack(const FsArchive& archive, bool recursive, const FileWriter& write, ProgressObserver* progress = nullptr);

// Files of an unpacked tree: relative path (with "/") -> content.
using TreeFiles = QMap<QString, QByteArray>;

// Builds an archive from a tree. Without `like`, the entries are sorted by path and compressed
// with LZSS. With `like` (the archive the tree came from), each entry keeps that archive's order,
// spelling and compression, and an entry whose content did not change keeps its stored bytes, so
// an unedited tree gives that archive back byte for byte; new entries follow, sorted.
FsTriple pack(const TreeFiles& files, const FsArchive* like = nullptr, ProgressObserver* progress = nullptr);

// The compression of an entry that has no previous one to follow. UNCONFIRMED which entries retail
// archives compress (one source has nested .fs/.fi compressed and .fl raw); the game reads both
// kinds wherever the index says so, and --like keeps every known entry's own kind.
constexpr FsCompression NEW_ENTRY_COMPRESSION = FsCompression::LZSS;

} // namespace fstree

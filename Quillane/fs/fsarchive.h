#pragma once
// One FS/FI/FL archive held as bytes: the index (.fi), the path list (.fl) and the data (.fs).
// Reading checks every entry's place before use; rebuilding keeps the stored bytes of every entry
// that did not change (same compression, same order, same paths) and recomputes every offset.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

// The three files of one archive.
struct FsTriple {
    QByteArray fs, fi, fl;
    bool operator==(const FsTriple&) const = default;
};

// Compression kinds of the index. All three are read; an edited entry is written raw or as LZSS,
// the two kinds every PC release reads (LZ4 is documented for the Remaster only).
enum class FsCompression : quint32 { NONE = 0,
                                     LZSS = 1,
                                     LZ4 = 2 };

struct FsEntry {
    QString path;            // the path list's line, spelled as stored
    quint32 size = 0;        // size after decompression
    quint32 offset = 0;      // where the stored entry starts in the .fs
    quint32 compression = 0; // the index's kind, as stored
    quint32 stored_size = 0; // bytes the stored entry takes in the .fs (with a length prefix)
};

// The indices of a nested archive's three entries inside its parent.
struct FsNestedTriple {
    int fs = -1, fi = -1, fl = -1;
};

// One entry of an archive being written: its stored bytes are either kept or encoded anew.
struct FsEntryOut {
    QString path;
    quint32 size = 0;
    quint32 compression = 0;
    QByteArray stored;
};

class FsArchive {
public:
    // Checks the index and the path list against each other and against the .fs; `name` labels
    // every message (nested archives get "field.fs > bccent12.fs"). Throws ArchiveError.
    FsArchive(FsTriple triple, const QString& name);

    const QString& name() const { return m_name; }
    const FsTriple& triple() const { return m_triple; }
    const QVector<FsEntry>& entries() const { return m_entries; }
    // First entry whose path equals `path` ignoring case (as the game matches them), or -1.
    int find(const QString& path) const;

    // The entry's bytes in the .fs, as stored (length prefix and compressed stream included).
    QByteArray stored_bytes(int index) const;
    // The entry's content. Throws ArchiveError naming the entry for a stream that does not decode
    // to the index's size and for a compression kind that is not read here.
    QByteArray read(int index) const;
    // Decodes an entry from its stored bytes (as stored_bytes() gives them) to `size` bytes; `label`
    // names it in every message. For readers that fetch one entry's bytes without the whole .fs.
    static QByteArray decode(QByteArrayView stored, quint32 size, quint32 compression, const QString& label);
    // The first `length` bytes of the content (fewer when the entry is shorter), decoding no further.
    QByteArray read_prefix(int index, qsizetype length) const;

    // Entries "x.fs" whose "x.fi" and "x.fl" are in the same archive, in index order of the .fs.
    QVector<FsNestedTriple> nested_triples() const;
    // The same for an index read without its data (parse_index).
    static QVector<FsNestedTriple> nested_triples(const QVector<FsEntry>& entries);
    std::optional<FsNestedTriple> nested_triple(int fs_index) const;
    // Opens a nested archive in place (from this archive's bytes). Refuses one whose three files
    // equal this archive's or an ancestor's (a cycle) and nesting deeper than MAX_NESTING.
    FsArchive open_nested(const FsNestedTriple& nested) const;

    // The archive with `replacements` (entry index -> new content) in place of those entries'
    // content: changed entries are stored anew in their kind (LZSS, or raw for raw entries; an
    // LZ4 entry becomes LZSS, which every release reads); every other entry keeps its stored bytes.
    // The .fs keeps the physical order of the entries, the .fi and .fl their order and spelling.
    FsTriple rebuild(const QHash<int, QByteArray>& replacements) const;

    // Encodes content for a kind: raw, or the LZSS stream with its length prefix.
    static QByteArray store(const QByteArray& content, quint32 compression);
    // Lays out an archive: entries go into the .fi and .fl in list order and into the .fs in
    // `physical_order` (indices into `entries`; empty = list order). `fl_line_end` ends every line.
    static FsTriple write(const QVector<FsEntryOut>& entries, const QVector<int>& physical_order = {},
                          const QByteArray& fl_line_end = "\r\n", bool fl_final_line_end = true);
    // Physical order of this archive's entries (by offset, index order for equal offsets).
    QVector<int> physical_order() const;
    // The line end of the .fl as read ("\r\n" or "\n") and whether its last line has one.
    const QByteArray& fl_line_end() const { return m_fl_line_end; }
    bool fl_final_line_end() const { return m_fl_final_line_end; }

    static constexpr int MAX_NESTING = 8;

    // The paths of a path list: lines ended by CR LF (or LF), empty lines skipped, Latin-1 so that
    // every byte comes back as written. UNCONFIRMED whether retail lists end their last line with
    // CR LF: both are read, and a rebuilt list keeps what was read.
    static QVector<QString> parse_fl(const QByteArray& fl);

    static QString compression_name(quint32 compression);

    // The index and path list alone, checked against each other (same count, whole records), for
    // listers that do not need the data: stored_size is left 0. `name` labels the messages.
    static QVector<FsEntry> parse_index(const QByteArray& fi, const QByteArray& fl, const QString& name);
    // Bytes before the data of a stored entry: the length prefix, and for LZ4 also the "4ZL_" mark
    // and the decoded size.
    static constexpr int LZ4_HEADER_SIZE = 12;

private:
    QString entry_label(int index) const;

    FsTriple m_triple;
    QString m_name;
    QVector<FsEntry> m_entries;
    QHash<QString, int> m_index_of; // lower-case path -> first entry with it
    QByteArray m_fl_line_end = "\r\n";
    bool m_fl_final_line_end = true;
    // Fingerprints of this archive and its ancestors, to refuse a nested archive that repeats one.
    QVector<QByteArray> m_lineage;
};

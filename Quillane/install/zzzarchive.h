#pragma once
// The Remaster's container (main.zzz, other.zzz): a table, then the entries' bytes, stored as they
// are. Table: u32 entry count, then per entry u32 name length, the name (a relative path such as
// "data\field.fs"), u64 offset from the start of the container, u32 size.
// UNCONFIRMED: this layout comes from one lineage of sources; the container is only read here.
//
// Containers are several gigabytes: the table is read through the device, and each entry's bytes
// only when asked for.
#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVector>

struct ZzzEntry {
    QString name; // as stored (Latin-1, backslashes)
    quint64 offset = 0;
    quint32 size = 0;
    QString problem; // why the entry is refused (past the end, not a plain path, named twice); empty when fine
};

class ZzzArchive {
public:
    // Reads the table from `device` (open for reading, the whole container). A table that is cut
    // short or counts more entries than the container can hold throws ArchiveError; an entry that
    // lies past the end of the container, has no plain relative name or shares its name with
    // another entry is kept with its problem and refused when read. `name` labels every message.
    static ZzzArchive read_table(QIODevice& device, const QString& name);

    const QString& name() const { return m_name; }
    qint64 size() const { return m_size; }
    const QVector<ZzzEntry>& entries() const { return m_entries; }
    // One line per refused entry.
    QStringList problems() const;
    // The entry with this name, ignoring letter case and the kind of slash, or -1.
    int find(const QString& name) const;
    // The name with forward slashes ("data/field.fs").
    static QString slash_path(const QString& name);

    // The entry's bytes, read from `device` (the same container). Throws ArchiveError naming the
    // entry when it is refused or cannot be read whole.
    QByteArray read(QIODevice& device, int index) const;
    // Throws the entry's problem as an ArchiveError, if it has one.
    void check_readable(int index) const;

    // Fewest bytes one entry takes in the table (an empty name).
    static constexpr int MIN_TABLE_ENTRY = 4 + 8 + 4;

private:
    QString m_name;
    qint64 m_size = 0;
    QVector<ZzzEntry> m_entries;
    QHash<QString, int> m_index_of; // lower-case slash path -> entry
};

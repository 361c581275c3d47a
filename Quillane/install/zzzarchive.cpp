/*
 * Reads a container's table once through an open device and keeps every entry, each with an empty
 * problem or the reason it is refused, so that one bad entry does not stop the others. The table
 * pass records the container's size and builds a case-insensitive, slash-insensitive name index.
 * Later calls to find() look names up in that index, and read() checks the stored problem and that
 * the device still has the recorded size before it seeks and reads the entry's bytes. problems()
 * gathers the refusals for display. read_table must come first, and read needs a device for the
 * same container.
 */
#include "zzzarchive.h"

#include "bytesio.h"
#include "quillaneerrors.h"

#include <limits>

namespace {

// QIODevice::read may return fewer bytes at the end of the data or on an error, so any shortfall
// becomes an ArchiveError labelled with `what` instead of a truncated buffer.
QByteArray read_exact(QIODevice& device, qint64 length, const QString& what)
{
    QByteArray out = device.read(length);
    if (out.size() != length)
        throw ArchiveError(QStringLiteral("%1 is cut short").arg(what));
    return out;
}

// Rejects an empty path, a leading slash, an empty segment ("a//b", "a/"), "." and ".." segments,
// and any segment with a colon; "data/field.fs" passes, "data/../field.fs" does not.
bool plain_relative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            return false;
    return true;
}

} // namespace

QString ZzzArchive::slash_path(const QString& name)
{
    QString out = name;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

ZzzArchive ZzzArchive::read_table(QIODevice& device, const QString& name)
{
    ZzzArchive archive;
    archive.m_name = name;
    archive.m_size = device.size();
    if (!device.seek(0))
        throw ArchiveError(QStringLiteral("%1: cannot read its table").arg(name));
    const QByteArray head = read_exact(device, 4, QStringLiteral("%1: its entry count").arg(name));
    // Each entry takes at least 16 table bytes, so a 100-byte container can hold at most (100 - 4)
    // / 16 = 6 entries, and a count of 7 throws; the product is done in 64 bits, so a count near
    // 2^32 cannot wrap.
    const auto count = static_cast<quint32>(bytesio::read_le(head, 0, 4));
    if (static_cast<qint64>(count) * MIN_TABLE_ENTRY > archive.m_size - 4)
        throw ArchiveError(QStringLiteral("%1: its table counts %2 entries, more than its %3 bytes can hold")
                               .arg(name)
                               .arg(count)
                               .arg(archive.m_size));
    // The check above bounds `count` by the container's size, so this reservation is at most about
    // a sixteenth of the container's size in entries.
    archive.m_entries.reserve(count);
    QHash<QString, QVector<int>> by_key;
    for (quint32 i = 0; i < count; ++i) {
        const QString what = QStringLiteral("%1: table entry %2").arg(name).arg(i);
        const auto length = static_cast<quint32>(bytesio::read_le(read_exact(device, 4, what), 0, 4));
        // The name length is compared with the bytes left before reading, so a corrupt length
        // never makes the device allocate or read more than the container holds.
        if (length > archive.m_size - device.pos())
            throw ArchiveError(QStringLiteral("%1: its name of %2 bytes runs past the end of the container").arg(what).arg(length));
        ZzzEntry entry;
        entry.name = QString::fromLatin1(read_exact(device, length, what));
        const QByteArray place = read_exact(device, 12, what);
        entry.offset = bytesio::read_le(place, 0, 8);
        entry.size = static_cast<quint32>(bytesio::read_le(place, 8, 4));
        const QString label = QStringLiteral("%1: entry '%2'").arg(name, entry.name);
        // The offset is tested first, so the subtraction on the right is never negative; with a
        // 1000-byte container, offset 900 and size 200 gives 200 > 100, and the entry is kept with
        // a problem.
        if (entry.offset > static_cast<quint64>(archive.m_size) || entry.size > archive.m_size - static_cast<qint64>(entry.offset))
            entry.problem = QStringLiteral("%1: %2 bytes from %3 run past the end of the container (%4 bytes)")
                                .arg(label)
                                .arg(entry.size)
                                .arg(entry.offset)
                                .arg(archive.m_size);
        else if (!plain_relative(slash_path(entry.name)))
            entry.problem = QStringLiteral("%1: the name is not a plain relative path").arg(label);
        // Every entry is indexed, refused or not, under its lower-case forward-slash name, so
        // "Data\Field.fs" and "data/field.fs" fall under one key and count as a duplicate.
        by_key[slash_path(entry.name).toLower()].append(static_cast<int>(i));
        archive.m_entries.append(entry);
    }
    for (auto it = by_key.cbegin(); it != by_key.cend(); ++it) {
        archive.m_index_of.insert(it.key(), it->first()); // a name found twice is found, and refused when read
        // A problem already set (out of range, bad path) is kept; only entries without one get the
        // duplicate message.
        if (it->size() > 1)
            for (int index : *it)
                if (archive.m_entries[index].problem.isEmpty())
                    archive.m_entries[index].problem =
                        QStringLiteral("%1: %2 entries are named '%3': none of them is read, as which one the game "
                                       "uses is not known")
                            .arg(name)
                            .arg(it->size())
                            .arg(archive.m_entries[index].name);
    }
    return archive;
}

// Table order, with identical messages merged: the two or more entries of one duplicate name carry
// the same text and give one line.
QStringList ZzzArchive::problems() const
{
    QStringList out;
    for (const ZzzEntry& entry : m_entries)
        if (!entry.problem.isEmpty() && !out.contains(entry.problem))
            out << entry.problem;
    return out;
}

int ZzzArchive::find(const QString& name) const
{
    // Folds the name exactly as the table keys were folded; a missing name gives -1.
    return m_index_of.value(slash_path(name).toLower(), -1);
}

void ZzzArchive::check_readable(int index) const
{
    if (!m_entries[index].problem.isEmpty())
        throw ArchiveError(m_entries[index].problem);
}

QByteArray ZzzArchive::read(QIODevice& device, int index) const
{
    check_readable(index);
    const ZzzEntry& entry = m_entries[index];
    const QString what = QStringLiteral("%1: entry '%2'").arg(m_name, entry.name);
    // A size other than the one seen by read_table means the table's offsets no longer describe
    // this device, so nothing is read.
    if (device.size() != m_size)
        throw ArchiveError(QStringLiteral("%1: the container changed size since it was opened").arg(what));
    if (!device.seek(static_cast<qint64>(entry.offset)))
        throw ArchiveError(QStringLiteral("%1: cannot seek to %2").arg(what).arg(entry.offset));
    return read_exact(device, entry.size, what);
}

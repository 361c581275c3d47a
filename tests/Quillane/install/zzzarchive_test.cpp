/*
 * Tests ZzzArchive::read_table and read on byte images built by zzz_fixture, some patched in place
 * with put_le. offset_field implies the layout: a 4-byte entry count, then for each entry a 4-byte
 * name length, the name, an 8-byte offset and a 4-byte size. A fault in one entry is collected
 * into problems() while the table still lists every entry, and only reading that entry throws. A
 * fault in the table itself makes read_table throw.
 */
#include "installfixture.h"
#include "quillaneerrors.h"
#include "zzzarchive.h"

#include <QBuffer>
#include <QTest>

using namespace testsupport;

namespace {

// Overwrites size bytes from pos, lowest byte first; e.g. value 8 with size 4 writes 08 00 00 00.
void put_le(QByteArray& data, qsizetype pos, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        data[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// QBuffer reads bytes in place, so both must outlive the returned table, because read() later goes
// through the same buffer; "main.zzz" is the name that prefixes error messages.
ZzzArchive table_of(QByteArray& bytes, QBuffer& buffer)
{
    buffer.setBuffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ZzzArchive::read_table(buffer, QStringLiteral("main.zzz"));
}

// Four entries, including an empty one and one holding NUL and 0xFF bytes, in the order
// zzz_fixture lays them out.
const QVector<QPair<QString, QByteArray>> ENTRIES{{QStringLiteral("data\\field.fs"), QByteArray("FSDATA")},
                                                  {QStringLiteral("data\\lang-en\\main.fi"), QByteArray(12, '\0')},
                                                  {QStringLiteral("data\\music\\empty.ogg"), QByteArray()},
                                                  {QStringLiteral("data\\music\\title.ogg"), QByteArray("\x00\xFF\x00OggS", 7)}};

// Offset of the u64 offset field of table entry `index`.
qsizetype offset_field(int index)
{
    // Worked example: "data\field.fs" has 13 characters, so offset_field(0) = 4 + 4 + 13 = 21;
    // entry 1's name has 20, so offset_field(1) = 4 + 29 + 4 + 20 = 57.
    qsizetype pos = 4;
    for (int i = 0; i < index; ++i)
        pos += 4 + ENTRIES[i].first.size() + 12;
    return pos + 4 + ENTRIES[index].first.size();
}

} // namespace

class ZzzArchiveTest : public QObject {
    Q_OBJECT

private slots:
    void lists_and_reads_entries()
    {
        QByteArray bytes = zzz_fixture(ENTRIES);
        QBuffer buffer;
        const ZzzArchive zzz = table_of(bytes, buffer);
        QCOMPARE(zzz.entries().size(), 4);
        QVERIFY(zzz.problems().isEmpty());
        QCOMPARE(zzz.entries()[1].name, QStringLiteral("data\\lang-en\\main.fi"));
        // find ignores letter case and slash direction, and returns -1 when no entry matches.
        QCOMPARE(zzz.find(QStringLiteral("DATA/Lang-EN/main.FI")), 1);
        QCOMPARE(zzz.find(QStringLiteral("data\\missing")), -1);
        for (int i = 0; i < ENTRIES.size(); ++i)
            QCOMPARE(zzz.read(buffer, i), ENTRIES[i].second);
        QCOMPARE(ZzzArchive::slash_path(zzz.entries()[0].name), QStringLiteral("data/field.fs"));
    }

    void refuses_bad_entries_by_name_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bad");
        QTest::addColumn<QString>("message");
        const QByteArray good = zzz_fixture(ENTRIES);
        QByteArray t = good;
        // title.ogg is the last entry and holds 7 bytes, so a size of 8 runs one byte past the end
        // of the file.
        put_le(t, offset_field(3) + 8, 8, 4); // title.ogg: 8 bytes, one past the end
        QTest::newRow("size past the end") << t << 3 << QStringLiteral("main.zzz: entry 'data\\music\\title.ogg': 8 bytes from");
        t = good;
        // An offset near 2^64 lies far past the end of the file.
        put_le(t, offset_field(0), 0xFFFFFFFFFFFFFFF0ull, 8);
        QTest::newRow("offset past the end") << t << 0 << QStringLiteral("entry 'data\\field.fs'");
        // The two names differ only in case and slash direction, which find treats as the same
        // name.
        t = zzz_fixture({ENTRIES[0], ENTRIES[1], ENTRIES[2], {QStringLiteral("DATA/Field.fs"), QByteArray("other")}});
        QTest::newRow("named twice") << t << 3 << QStringLiteral("2 entries are named 'DATA/Field.fs'");
        t = zzz_fixture({ENTRIES[0], ENTRIES[1], ENTRIES[2], {QStringLiteral("data\\..\\..\\evil.dll"), QByteArray("x")}});
        QTest::newRow("leaves the folder") << t << 3 << QStringLiteral("not a plain relative path");
    }
    void refuses_bad_entries_by_name()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bad);
        QFETCH(QString, message);
        QBuffer buffer;
        const ZzzArchive zzz = table_of(bytes, buffer);
        QCOMPARE(zzz.entries().size(), 4);
        QVERIFY2(zzz.problems().join('\n').contains(message), qPrintable(zzz.problems().join('\n')));
        try {
            // Reading the bad entry throws the same message that problems() collected.
            zzz.read(buffer, bad);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
        QCOMPARE(zzz.read(buffer, 1), ENTRIES[1].second); // the others still read
    }

    void refuses_a_bad_table_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray good = zzz_fixture(ENTRIES);
        QTest::newRow("empty") << QByteArray() << QStringLiteral("main.zzz: its entry count is cut short");
        QByteArray t = good;
        // A count of 0xFFFFFFFF exceeds what read_table allows, so it is refused before any entry
        // is read.
        put_le(t, 0, 0xFFFFFFFF, 4);
        QTest::newRow("huge count") << t << QStringLiteral("counts 4294967295 entries, more than");
        t = good;
        // The first entry's name length is set to 0x7FFFFFFF, far beyond the bytes left.
        put_le(t, 4, 0x7FFFFFFF, 4);
        QTest::newRow("name past the end") << t << QStringLiteral("table entry 0: its name of 2147483647 bytes runs past the end");
        // Cutting 3 bytes into entry 1's offset field (60 bytes kept) and setting the count to 2
        // leaves entry 1 incomplete.
        t = good.left(offset_field(1) + 3);
        put_le(t, 0, 2, 4);
        QTest::newRow("table cut") << t << QStringLiteral("table entry 1 is cut short");
    }
    void refuses_a_bad_table()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QBuffer buffer;
        try {
            table_of(bytes, buffer);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

QTEST_APPLESS_MAIN(ZzzArchiveTest)
#include "zzzarchive_test.moc"

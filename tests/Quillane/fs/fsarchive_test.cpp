/*
 * Checks FsArchive on in-memory .fs/.fi/.fl triples built by fsfixture and then patched byte by
 * byte. The .fi holds 12-byte index entries (size at 0, offset at 4, compression at 8), the .fl
 * the CRLF-separated paths, and the .fs the stored data. Tests cover listing, reading whole
 * entries and prefixes, nested archives, and rebuilding with edits while unedited entries keep
 * their stored bytes. They also cover LZ4 entries and the ArchiveError messages raised for damaged
 * indexes and streams.
 */
#include "fsarchive.h"
#include "fsfixture.h"
#include "msdfile.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTest>

using namespace testsupport;

// Needed so FsTriple can be used as a QTest data column.
Q_DECLARE_METATYPE(FsTriple)

namespace {

// Overwrites four bytes at pos with value in little-endian order.
void put_u32(QByteArray& data, qsizetype pos, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        data[pos + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

FsTriple small_archive()
{
    // The first entry is stored raw (compression 0), the other two with compression 1.
    return fs_fixture_archive({{QStringLiteral("C:\\ff8\\Data\\eng\\a.bin"), QByteArray("first entry, stored raw"), 0},
                               {QStringLiteral("C:\\ff8\\Data\\eng\\B.msd"), fs_fixture_msd({"one", "two"}), 1},
                               {QStringLiteral("C:\\ff8\\Data\\eng\\c.bin"), QByteArray(50, 'c'), 1}});
}

} // namespace

class FsArchiveTest : public QObject {
    Q_OBJECT

private slots:
    void lists_and_reads_entries()
    {
        const FsArchive archive(small_archive(), QStringLiteral("t.fs"));
        QCOMPARE(archive.entries().size(), 3);
        QCOMPARE(archive.entries()[1].path, QStringLiteral("C:\\ff8\\Data\\eng\\B.msd"));
        QCOMPARE(archive.entries()[0].compression, 0u);
        QCOMPARE(archive.entries()[2].size, 50u);
        QCOMPARE(archive.read(0), QByteArray("first entry, stored raw"));
        QCOMPARE(archive.read(2), QByteArray(50, 'c'));
        // read_prefix decodes only the first 7 bytes of entry 2.
        QCOMPARE(archive.read_prefix(2, 7), QByteArray(7, 'c'));
        // Lookup ignores case throughout the path; an absent path gives -1.
        QCOMPARE(archive.find(QStringLiteral("c:\\FF8\\data\\ENG\\b.MSD")), 1);
        QCOMPARE(archive.find(QStringLiteral("missing")), -1);
    }

    void opens_nested_archives_in_place()
    {
        const FsArchive top(fs_fixture_field_archive({{QStringLiteral("bccent12"), {"Hi"}}, {QStringLiteral("ecenter3"), {}}}),
                            QStringLiteral("field.fs"));
        const QVector<FsNestedTriple> nested = top.nested_triples();
        QCOMPARE(nested.size(), 3); // the map list archive and two fields
        const FsArchive field = top.open_nested(nested[1]);
        // A nested archive's name chains its parent's name and its own.
        QCOMPARE(field.name(), QStringLiteral("field.fs > bccent12.fs"));
        const int msd = field.find(fs_fixture_msd_path(QStringLiteral("bccent12")));
        QVERIFY(msd >= 0);
        QCOMPARE(MsdFile(field.read(msd), QString()).text(0), QByteArray("Hi"));
    }

    void rebuilds_unchanged_entries_from_their_stored_bytes()
    {
        const FsTriple triple = small_archive();
        const FsArchive archive(triple, QStringLiteral("t.fs"));
        // With no edits the rebuild returns the very same triple.
        QCOMPARE(archive.rebuild({}), triple);

        const FsTriple rebuilt = archive.rebuild({{1, fs_fixture_msd({"one", "a longer second text"})}});
        const FsArchive after(rebuilt, QStringLiteral("t.fs"));
        // Editing contents never touches the path list.
        QCOMPARE(rebuilt.fl, triple.fl);
        // The edited entry is stored again with compression 1.
        QCOMPARE(after.entries()[1].compression, 1u);
        QCOMPARE(after.read(1), fs_fixture_msd({"one", "a longer second text"}));
        QCOMPARE(after.stored_bytes(0), archive.stored_bytes(0));
        QCOMPARE(after.stored_bytes(2), archive.stored_bytes(2));
        // Entries are laid out back to back: entry 2 starts where entry 1's stored bytes end.
        QCOMPARE(after.entries()[2].offset, after.entries()[1].offset + after.entries()[1].stored_size);
    }

    void keeps_the_physical_order_of_the_data()
    {
        // Index order differs from the order of the data in the .fs.
        FsTriple triple = fs_fixture_archive({{QStringLiteral("x\\second"), QByteArray("22222"), 0},
                                              {QStringLiteral("x\\first"), QByteArray("1"), 0}});
        // The data is reordered so that "1" sits at offset 0 and "22222" at offset 1, and both
        // index offsets are set to match.
        triple.fs = QByteArray("1") + QByteArray("22222");
        put_u32(triple.fi, 4, 1);
        put_u32(triple.fi, 16, 0);
        const FsArchive archive(triple, QStringLiteral("t.fs"));
        QCOMPARE(archive.read(0), QByteArray("22222"));
        const FsArchive after(archive.rebuild({{1, QByteArray("111")}}), QStringLiteral("t.fs"));
        // The edited "111" stays in front of "22222", so the data keeps its physical order rather
        // than the index order.
        QCOMPARE(after.triple().fs, QByteArray("11122222"));
        QCOMPARE(after.read(0), QByteArray("22222"));
    }

    void passes_unknown_compression_through_and_names_it_when_read()
    {
        FsTriple triple = small_archive();
        // Offset 32 is the compression field of entry 2 (12 * 2 + 8).
        put_u32(triple.fi, 12 * 2 + 8, 7); // c.bin: a kind no release documents
        const FsArchive archive(triple, QStringLiteral("t.fs"));
        try {
            archive.read(2);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("'C:\\ff8\\Data\\eng\\c.bin'")) &&
                         error.message().contains(QStringLiteral("7:UNKNOWN")),
                     qPrintable(error.message()));
        }
        const FsArchive after(archive.rebuild({{0, QByteArray("new")}}), QStringLiteral("t.fs"));
        // The unknown entry cannot be decoded, yet a rebuild copies its stored bytes as they are
        // and keeps kind 7.
        QCOMPARE(after.stored_bytes(2), archive.stored_bytes(2));
        QCOMPARE(after.entries()[2].compression, 7u);
    }

    // The Remaster's LZ4 entries (made here by liblz4's own compressor) read whole and in part;
    // unedited they keep their stored bytes, an edited one is written as LZSS, which every release reads.
    void reads_lz4_entries_and_writes_edits_as_lzss()
    {
        const QByteArray long_text = QByteArray("Balamb Garden ").repeated(40);
        const FsTriple triple = fs_fixture_archive({{QStringLiteral("C:\\ff8\\Data\\x\\a.bin"), long_text, 2},
                                                    {QStringLiteral("C:\\ff8\\Data\\x\\b.bin"), QByteArray("short", 5), 2},
                                                    {QStringLiteral("C:\\ff8\\Data\\x\\c.bin"), QByteArray(), 2}});
        const FsArchive archive(triple, QStringLiteral("t.fs"));
        QCOMPARE(archive.entries()[0].compression, 2u);
        // The repeated text compresses, so its stored size is below its 560 decoded bytes.
        QVERIFY(archive.entries()[0].stored_size < static_cast<quint32>(long_text.size()));
        QCOMPARE(archive.read(0), long_text);
        QCOMPARE(archive.read(1), QByteArray("short"));
        QCOMPARE(archive.read(2), QByteArray());
        QCOMPARE(archive.read_prefix(0, 20), long_text.left(20));

        const FsArchive after(archive.rebuild({{1, QByteArray("edited")}}), QStringLiteral("t.fs"));
        QCOMPARE(after.stored_bytes(0), archive.stored_bytes(0));
        QCOMPARE(after.entries()[1].compression, 1u);
        QCOMPARE(after.read(1), QByteArray("edited"));
        QCOMPARE(after.read(0), long_text);
    }

    void refuses_bad_lz4_entries_data()
    {
        QTest::addColumn<FsTriple>("triple");
        QTest::addColumn<QString>("message");
        // 210 bytes, long enough to compress.
        const QByteArray content = QByteArray("Squall ").repeated(30);
        const FsTriple good = fs_fixture_archive({{QStringLiteral("C:\\ff8\\Data\\x\\a.bin"), content, 2}});

        FsTriple t = good;
        // Index size and header size both claim 215 bytes while the stream yields 210, so the
        // sizes agree with each other but not with the data.
        put_u32(t.fi, 0, static_cast<quint32>(content.size() + 5));
        put_u32(t.fs, 8, static_cast<quint32>(content.size() + 5));
        QTest::newRow("decodes to fewer bytes") << t << QStringLiteral("decodes to %1 bytes, not the %2").arg(content.size()).arg(content.size() + 5);
        t = good;
        put_u32(t.fi, 0, static_cast<quint32>(content.size() - 5));
        put_u32(t.fs, 8, static_cast<quint32>(content.size() - 5));
        QTest::newRow("decodes to more bytes") << t << QStringLiteral("damaged or decodes to more than");
        t = good;
        // A stored LZ4 entry starts with a 4-byte length, then the mark at byte 4, then the
        // decoded size at byte 8; only the header's size is changed here.
        put_u32(t.fs, 8, 3);
        QTest::newRow("header size differs from the index") << t << QStringLiteral("its LZ4 header gives 3 bytes, the index %1").arg(content.size());
        t = good;
        t.fs[4] = 'X';
        QTest::newRow("no mark") << t << QStringLiteral("does not start with the mark '4ZL_'");
        t = good;
        // The length claims 6 bytes and the data stops at byte 10, so the header is shorter than
        // mark plus size.
        put_u32(t.fs, 0, 6);
        t.fs.truncate(10);
        QTest::newRow("header cut") << t << QStringLiteral("its LZ4 header is cut short");
        t = good;
        // The length prefix is shrunk to match the 6 bytes chopped off, so only the block itself
        // is short.
        put_u32(t.fs, 0, static_cast<quint32>(t.fs.size() - 4 - 6));
        t.fs.chop(6);
        QTest::newRow("block cut short") << t << QStringLiteral("the LZ4 block");
    }
    void refuses_bad_lz4_entries()
    {
        QFETCH(FsTriple, triple);
        QFETCH(QString, message);
        try {
            const FsArchive archive(triple, QStringLiteral("t.fs"));
            archive.read(0);
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("t.fs: entry 'C:\\ff8\\Data\\x\\a.bin'")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    void refuses_bad_archives_data()
    {
        QTest::addColumn<FsTriple>("triple");
        QTest::addColumn<QString>("message");
        const FsTriple good = small_archive();

        FsTriple t = good;
        t.fi.chop(1);
        // One byte short of a whole number of 12-byte entries.
        QTest::newRow("index not whole entries") << t << QStringLiteral("not a whole number");
        t = good;
        t.fl = "C:\\ff8\\Data\\eng\\a.bin\r\nC:\\ff8\\Data\\eng\\B.msd\r\n";
        QTest::newRow("fewer paths than entries") << t << QStringLiteral("2 path(s) for 3 index entries");
        t = good;
        // Offset 28 is c.bin's offset field, moved 10 bytes past the end of the data.
        put_u32(t.fi, 12 * 2 + 4, static_cast<quint32>(t.fs.size() + 10));
        QTest::newRow("offset past the data") << t << QStringLiteral("entry 'C:\\ff8\\Data\\eng\\c.bin' starts at");
        t = good;
        // a.bin is raw, so its index size of 500 is its stored size, which runs past the data.
        put_u32(t.fi, 0, 500);
        QTest::newRow("raw size past the data") << t << QStringLiteral("entry 'C:\\ff8\\Data\\eng\\a.bin': 500 stored bytes");
        t = good;
        // Rewrites B.msd's length prefix to 200; with the 4-byte prefix the entry would take 204
        // bytes.
        put_u32(t.fs, FsArchive(good, {}).entries()[1].offset, 200);
        QTest::newRow("compressed length past its entry") << t << QStringLiteral("B.msd': 204 stored bytes");
        t = good;
        // Leaves only 2 of the 4 bytes of c.bin's length prefix.
        t.fs.truncate(FsArchive(good, {}).entries()[2].offset + 2);
        QTest::newRow("length prefix cut") << t << QStringLiteral("c.bin': its length prefix");
    }
    void refuses_bad_archives()
    {
        QFETCH(FsTriple, triple);
        QFETCH(QString, message);
        try {
            FsArchive archive(triple, QStringLiteral("t.fs"));
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            // Every refusal starts with the archive's name.
            QVERIFY2(error.message().startsWith(QStringLiteral("t.fs")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }

    // A stream that decodes past the index size is read up to that size, as the game reads it, and
    // kept as stored when the entry is not edited; a stream that falls short is refused.
    void reads_a_stream_up_to_its_index_size()
    {
        FsTriple triple = small_archive();
        // Entry 2 is c.bin, whose stream decodes to 50 bytes; the index now says 49.
        put_u32(triple.fi, 12 * 2, 49); // c.bin's stream gives 50 bytes
        const FsArchive archive(triple, QStringLiteral("t.fs"));
        QCOMPARE(archive.read(2), QByteArray(49, 'c'));
        const FsArchive after(archive.rebuild({{0, QByteArray("new")}}), QStringLiteral("t.fs"));
        QCOMPARE(after.stored_bytes(2), archive.stored_bytes(2));
        QCOMPARE(after.entries()[2].size, 49u);
        QCOMPARE(after.read(2), QByteArray(49, 'c'));

        // An index size of 51 asks for more than the stream gives, so the read fails.
        put_u32(triple.fi, 12 * 2, 51);
        QVERIFY_THROWS_EXCEPTION(ArchiveError, FsArchive(triple, QStringLiteral("t.fs")).read(2));
    }

    void refuses_a_cycle_of_nested_archives()
    {
        // x.fs, x.fi and x.fl are raw entries that hold this very archive's three files.
        FsTriple triple;
        triple.fl = "C:\\x.fs\r\nC:\\x.fi\r\nC:\\x.fl\r\n";
        // Three 12-byte index entries.
        triple.fi = QByteArray(36, '\0');
        triple.fs = QByteArray(36 + triple.fl.size(), '\0');
        const quint32 fs_size = static_cast<quint32>(triple.fs.size());
        // The .fs entry covers the whole data, the .fi the first 36 bytes, the .fl what follows.
        put_u32(triple.fi, 0, fs_size);
        put_u32(triple.fi, 4, 0);
        // Entry 1 (the .fi) is the first 36 bytes.
        put_u32(triple.fi, 12, 36);
        put_u32(triple.fi, 16, 0);
        // Entry 2 (the .fl) follows at offset 36.
        put_u32(triple.fi, 24, static_cast<quint32>(triple.fl.size()));
        put_u32(triple.fi, 28, 36);
        // The data is exactly this index followed by this path list, so the entries hold the
        // archive's own files.
        triple.fs = triple.fi + triple.fl;
        // Such entries overlap, which is refused on opening; were they allowed, the fingerprint of
        // the nested archive would still stop the loop.
        try {
            const FsArchive archive(triple, QStringLiteral("loop.fs"));
            archive.open_nested(archive.nested_triples().value(0));
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            // The refusal names the .fs entry, the first that overlaps another.
            QVERIFY2(error.message().contains(QStringLiteral("'C:\\x.fs'")), qPrintable(error.message()));
        }
    }
};

QTEST_APPLESS_MAIN(FsArchiveTest)
#include "fsarchive_test.moc"

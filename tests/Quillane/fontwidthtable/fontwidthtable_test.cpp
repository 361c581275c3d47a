/*
 * Checks that FontWidthTable reads per-character widths from a .tdw byte buffer built by
 * tdwfixture, and that it refuses malformed headers and offsets with a ValueError. The buffer has
 * an 8-byte header holding two little-endian offsets: widths, then texture. The widths are packed
 * two codes to a byte, with the lower code in the low nibble. The refusal cases are a Qt
 * data-driven pair: the _data slot fills the rows and the plain slot fetches each row and runs it.
 */
#include "fontwidthtable.h"
#include "quillaneerrors.h"
#include "tdwfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

class FontWidthTableTest : public QObject {
    Q_OBJECT

private slots:
    void reads_nibbles_low_first();
    void bad_files_are_refused_data();
    void bad_files_are_refused();
};

void FontWidthTableTest::reads_nibbles_low_first()
{
    // Code 0x20 in the low nibble of the first width byte, 0x21 in its high nibble; the last code 0xFF
    // in the high nibble of the last byte; 15 is the widest a nibble holds.
    const QByteArray tdw = tdwfixture::build_tdw({{0x20, 1}, {0x21, 2}, {0x41, 15}, {0xFE, 0}, {0xFF, 9}});
    // Byte 8 is the first width byte, just past the header: width 1 for 0x20 in the low nibble and
    // width 2 for 0x21 in the high nibble give 0x21.
    QCOMPARE(quint8(tdw[8]), quint8(0x21));
    const FontWidthTable table = FontWidthTable::from_bytes(tdw);
    QVERIFY(!table.is_empty());
    QCOMPARE(table.width(0x20), 1);
    QCOMPARE(table.width(0x21), 2);
    QCOMPARE(table.width(0x41), 15);
    // Codes the fixture is not given carry the fixture's default width.
    QCOMPARE(table.width(0x42), tdwfixture::DEFAULT_WIDTH);
    QCOMPARE(table.width(0xFE), 0);
    QCOMPARE(table.width(0xFF), 9);
    QCOMPARE(table.width(0x02), 0); // control codes have no width
    // A code past 0xFF lies beyond the table and also reads as 0.
    QCOMPARE(table.width(0x100), 0);
    // A default-constructed table holds no widths.
    QVERIFY(FontWidthTable().is_empty());

    // A file with no texture after the widths (texture offset = file size) is still a width table.
    QCOMPARE(FontWidthTable::from_bytes(tdwfixture::build_tdw({}, 3, 0)).width(0x80), 3);

    QTemporaryDir dir;
    const QString path = dir.filePath("sysfnt.tdw");
    QVERIFY(testsupport::write_file(path, tdw));
    QCOMPARE(FontWidthTable::from_file(path).width(0x41), 15);
    // A path that does not exist raises FileNotFoundError rather than giving an empty table.
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, FontWidthTable::from_file(dir.filePath("none.tdw")));
}

void FontWidthTableTest::bad_files_are_refused_data()
{
    QTest::addColumn<QByteArray>("tdw");
    QTest::addColumn<QString>("message");
    const QByteArray good = tdwfixture::build_tdw();
    // Builds a file with the two header offsets replaced and every byte after the header kept from
    // the good file.
    auto with_offsets = [&](quint32 widths, quint32 texture) {
        return bytesio::to_le(widths, 4) + bytesio::to_le(texture, 4) + good.mid(8);
    };
    QTest::newRow("empty") << QByteArray() << "sysfnt.tdw holds 0 bytes, fewer than its 8-byte header";
    QTest::newRow("shorter than the header") << good.left(5) << "sysfnt.tdw holds 5 bytes, fewer than its 8-byte header";
    QTest::newRow("widths inside the header") << with_offsets(4, 120) << "the offsets are out of order (widths at 4, texture at 120";
    QTest::newRow("texture before the widths") << with_offsets(60, 8) << "the offsets are out of order (widths at 60, texture at 8";
    // The good file is 136 bytes long, so a texture offset of 0xFFFFFFFF lies far past its end.
    QTest::newRow("texture past the end") << with_offsets(8, 0xFFFFFFFF) << "texture at 4294967295, file of 136 bytes";
    // Offsets 8 and 108 leave 100 width bytes, which hold 200 nibbles, while codes 0x20 to 0xFF
    // need 224 (112 bytes, ending at offset 120).
    QTest::newRow("widths of 200 characters") << with_offsets(8, 108)
                                              << "the width table holds 200 characters, 224 expected";
    // The header still points the texture at 120, but the file stops at byte 8.
    QTest::newRow("header only") << good.left(8) << "the offsets are out of order (widths at 8, texture at 120, file of 8 bytes)";
}

void FontWidthTableTest::bad_files_are_refused()
{
    QFETCH(QByteArray, tdw);
    QFETCH(QString, message);
    try {
        FontWidthTable::from_bytes(tdw);
        QFAIL("the table was read");
    } catch (const ValueError& error) {
        // Only a fragment of the message is matched, so the full message may carry more detail; on
        // a mismatch the whole message is printed.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(FontWidthTableTest)
#include "fontwidthtable_test.moc"

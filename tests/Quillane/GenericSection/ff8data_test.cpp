/*
 * Tests FF8Data, a byte field that may hold an offset. When it is marked as an offset,
 * get_offset_value reads its bytes as little-endian. set_offset_value then rewrites them in place
 * and keeps the field's width, so the size never changes. Fields not marked as offsets report no
 * value and ignore writes. Stored FF FF is never rewritten. Values that do not fit are refused
 * with ValueError, and the bytes are left as they were.
 */
#include "ff8data.h"
#include "sectionfixture.h"

#include <QtTest>

using namespace sectionfixture;

class FF8DataTest : public QObject {
    Q_OBJECT

private slots:
    void set_offset_value_data();
    void set_offset_value();
    void offset_that_does_not_fit_is_refused();
};

void FF8DataTest::set_offset_value_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("offset_type");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("2-byte offset") << QByteArray::fromHex("1000") << true << qint64(0x10) << qint64(0x1234) << QByteArray::fromHex("3412");
    // 0x012345 written into a 4-byte field gives 45 23 01 00, and the field stays 4 bytes wide.
    QTest::newRow("4-byte offset keeps its width")
        << QByteArray::fromHex("10000000") << true << qint64(0x10) << qint64(0x012345) << QByteArray::fromHex("45230100");
    QTest::newRow("opaque data untouched") << QByteArray::fromHex("1000") << false << qint64(0) << qint64(5) << QByteArray::fromHex("1000");
    // 0xFFFF reads back as its value, but writing leaves the marker bytes in place.
    QTest::newRow("FF FF never rewritten") << QByteArray::fromHex("ffff") << true << qint64(0xFFFF) << qint64(8) << QByteArray::fromHex("ffff");
}

void FF8DataTest::set_offset_value()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, offset_type);
    QFETCH(qint64, read);
    QFETCH(qint64, value);
    QFETCH(QByteArray, expected);
    FF8Data field(game_data(), 6, bytes, 3, offset_type);
    QCOMPARE(field.get_offset_type(), offset_type);
    QCOMPARE(field.get_offset_value().has_value(), offset_type);
    if (offset_type)
        QCOMPARE(*field.get_offset_value(), read);
    field.set_offset_value(value);
    QCOMPARE(field.get_data_hex(), expected);
    QCOMPARE(field.get_size(), bytes.size());
}

void FF8DataTest::offset_that_does_not_fit_is_refused()
{
    FF8Data field(game_data(), 0, QByteArray::fromHex("1000"), 0, true);
    // 0x10000 needs three bytes and -1 is negative, so neither fits a 2-byte field.
    QVERIFY_THROWS_EXCEPTION(ValueError, field.set_offset_value(0x10000));
    QVERIFY_THROWS_EXCEPTION(ValueError, field.set_offset_value(-1));
    QCOMPARE(field.get_data_hex(), QByteArray::fromHex("1000"));
}

QTEST_GUILESS_MAIN(FF8DataTest)
#include "ff8data_test.moc"

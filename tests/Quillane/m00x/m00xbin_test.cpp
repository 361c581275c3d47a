/*
 * Checks the m00x table model in three ways. One eight-byte Entry is decoded field by field and
 * encoded back. Each of the five tables built by make_m00x_bin is compared with its expected name,
 * byte size, sub-table count, last sub-table offset and input and output TypeId. The ids 5 and -1
 * must be refused with ValueError.
 */
#include "m00xbin.h"

#include "quillaneerrors.h"
#include "testsupport.h"

#include <QtTest>

using testsupport::hex;

class M00xBinTest : public QObject {
    Q_OBJECT

private slots:
    void record_fields();
    void tables_data();
    void tables();
    void sixth_table_is_refused();
};

void M00xBinTest::record_fields()
{
    // Fields are read little-endian in this order. Bytes 0-1 give text_offset 0x0010 = 16 and byte
    // 2 gives amount_received 5. Bytes 3-4 give unk 0xBBAA, then one byte each gives element_in_id
    // 3, amount_required 2 and element_out_id 7. The last check requires to_bytes to reproduce all
    // eight bytes exactly.
    const QByteArray bytes = hex("10 00 05 AA BB 03 02 07");
    const Entry entry = Entry::from_bytes(bytes, 0);
    QCOMPARE(entry.text_offset, uint16_t(16));
    QCOMPARE(entry.amount_received, uint8_t(5));
    QCOMPARE(entry.unk, uint16_t(0xBBAA));
    QCOMPARE(entry.element_in_id, uint8_t(3));
    QCOMPARE(entry.amount_required, uint8_t(2));
    QCOMPARE(entry.element_out_id, uint8_t(7));
    QCOMPARE(entry.to_bytes(), bytes);
}

void M00xBinTest::tables_data()
{
    QTest::addColumn<int>("m00_id");
    QTest::addColumn<int>("byte_size");
    QTest::addColumn<int>("sub_tables");
    QTest::addColumn<int>("last_offset");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    // Each row holds the table id, byte size, sub-table count, offset of the last sub-table and
    // the input and output kinds. m003 and m004 have a single sub-table, so their last offset is
    // 0.
    QTest::newRow("m000") << 0 << 816 << 8 << 768 << int(TypeId::ITEM) << int(TypeId::SPELL);
    QTest::newRow("m001") << 1 << 1144 << 7 << 888 << int(TypeId::ITEM) << int(TypeId::ITEM);
    QTest::newRow("m002") << 2 << 80 << 2 << 32 << int(TypeId::SPELL) << int(TypeId::SPELL);
    QTest::newRow("m003") << 3 << 96 << 1 << 0 << int(TypeId::ITEM) << int(TypeId::ITEM);
    QTest::newRow("m004") << 4 << 880 << 1 << 0 << int(TypeId::CARD) << int(TypeId::ITEM);
}

void M00xBinTest::tables()
{
    QFETCH(int, m00_id);
    QFETCH(int, byte_size);
    QFETCH(int, sub_tables);
    QFETCH(int, last_offset);
    QFETCH(int, input);
    QFETCH(int, output);
    const auto table = make_m00x_bin(m00_id);
    QCOMPARE(table->name(), QStringLiteral("m00%1").arg(m00_id));
    QCOMPARE(table->byte_size(), byte_size);
    QCOMPARE(table->list_data().size(), sub_tables);
    QCOMPARE(table->list_data().last().offset, last_offset);
    QCOMPARE(int(table->input_id()), input);
    QCOMPARE(int(table->output_id()), output);
    // Every sub-table must hold as many decoded entries as its own nb_entries count states.
    for (const Data& data : table->list_data())
        QCOMPARE(data.entries.size(), data.nb_entries);
}

void M00xBinTest::sixth_table_is_refused()
{
    // Rows exist only for ids 0 to 4, so one past the end and a negative id must both throw.
    QVERIFY_THROWS_EXCEPTION(ValueError, make_m00x_bin(5));
    QVERIFY_THROWS_EXCEPTION(ValueError, make_m00x_bin(-1));
}

QTEST_GUILESS_MAIN(M00xBinTest)
#include "m00xbin_test.moc"

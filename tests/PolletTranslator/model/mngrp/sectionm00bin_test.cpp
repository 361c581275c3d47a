/*
 * Checks Sectionm00Bin, a table of records whose offsets point into a companion message section.
 * It checks three things: that the table reads and writes back byte for byte, that m00XManager
 * rewrites the offsets from the message sizes, and that table sizes or numbers that do not fit are
 * refused. A table is built from m00_table(number, offsets), and m00_record_count(number) gives
 * how many records that table holds.
 */
#include "m00xmanager.h"
#include "sectionm00bin.h"

#include "mngrptestdata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;

class Sectionm00BinTest : public QObject {
    Q_OBJECT

private slots:
    void records_are_read_and_written_back();
    void offsets_follow_the_messages();
    void fewer_messages_than_records_stop_the_save();
    void bad_tables();
};

void Sectionm00BinTest::records_are_read_and_written_back()
{
    QList<qint64> offsets;
    // Offsets 0, 3, 6, … are all different, so a record read from the wrong place shows up.
    for (int k = 0; k < m00_record_count(2); ++k)
        offsets << 3 * k;
    // Bytes after the records are not the table's, but they are kept.
    const QByteArray bytes = m00_table(2, offsets) + QByteArray("\x01\x02", 2);
    Sectionm00Bin section(game_data(), bytes, 108, 0, 2, "m002.bin");
    QCOMPARE(section.get_type(), SectionType::MNGRP_M00BIN);
    QCOMPARE(section.get_all_offset(), offsets);
    // 12 is the offset 3 × 4 given above, so this check also pins where the second group begins.
    const Data& high = section.get_m00_bin().list_data()[1];
    QCOMPARE(high.name, QStringLiteral("high_mag_rf"));
    QCOMPARE(high.entries[0].text_offset, uint16_t(12));
    QCOMPARE(high.entries[0].unk, uint16_t(0x0100));
    // The two trailing bytes come back too.
    QCOMPARE(section.update_data_hex(), bytes);
}

void Sectionm00BinTest::offsets_follow_the_messages()
{
    // Messages of sizes 5, 6 and 4 give the first three records the offsets 0, 5 and 11.
    QList<QByteArray> texts{zt("abcd"), zt("efghi"), zt("jkl")};
    // Every remaining record gets a one-character message, so the message count matches the record
    // count.
    for (int k = 3; k < m00_record_count(3); ++k)
        texts << zt("m");
    const Messages messages = m00_messages(texts);
    // Built with all-zero offsets, so every correct value after update_offset came from the
    // manager.
    Sectionm00Bin table(game_data(), m00_table(3, QList<qint64>(m00_record_count(3), 0)), 109, 0, 3);
    ListFF8Text list(game_data(), messages.bytes, 114, 0, "m003.msg", &table);
    list.init_text(messages.offsets);
    m00XManager manager;
    manager.add_bin(&table);
    manager.add_msg(&list);
    // Both sections must be added before this call, which writes each message's start into its
    // record.
    manager.update_offset();
    // The fourth offset is 11 + 4 = 15.
    QCOMPARE(table.get_all_offset().mid(0, 4), (QList<qint64>{0, 5, 11, 15}));
    QCOMPARE(table.get_all_offset(), messages.offsets);
    QCOMPARE(table.update_data_hex(), m00_table(3, messages.offsets));
}

void Sectionm00BinTest::fewer_messages_than_records_stop_the_save()
{
    const QByteArray bytes = m00_table(3, QList<qint64>(m00_record_count(3), 0));
    Sectionm00Bin table(game_data(), bytes, 0, 0, 3);
    // Only two messages for a table that needs m00_record_count(3) of them.
    ListFF8Text list(game_data(), zt("a") + zt("b"), 0, 0);
    list.init_text({0, 2});
    m00XManager manager;
    manager.add_bin(&table);
    manager.add_msg(&list);
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.update_offset());
    // The refused update leaves every record as it was.
    QCOMPARE(table.update_data_hex(), bytes);
}

void Sectionm00BinTest::bad_tables()
{
    QVERIFY_THROWS_EXCEPTION(ValueError, Sectionm00Bin(game_data(), QByteArray(2048, '\0'), 0, 0, 5));
    QVERIFY_THROWS_EXCEPTION(ValueError, Sectionm00Bin(game_data(), QByteArray(815, '\0'), 0, 0, 0));
}

QTEST_GUILESS_MAIN(Sectionm00BinTest)
#include "sectionm00bin_test.moc"

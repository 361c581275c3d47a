/*
 * Tests Mngrphd, which reads the header as 8-byte little-endian pairs of stored seek and size. The
 * stored seek is offset + 1. An entry is invalid when its seek is 0xFFFFFF or 0xFFFFFFFF, or when
 * its size is 0. Invalid entries keep their raw values in the entry list, are left out of the
 * valid list, and are written back unchanged. Input whose length is not a multiple of 8, or a
 * valid entry with stored seek 0, is refused with ValueError.
 */
#include "mngrphd.h"

#include "mngrpfixture.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QtTest>

using namespace testsupport::mngrp;
using testsupport::hex;

class MngrphdTest : public QObject {
    Q_OBJECT

private slots:
    void entries_data();
    void entries();
    void bad_header_data();
    void bad_header();

private:
    GameData m_game_data;
};

void MngrphdTest::entries_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<qint64>("seek");
    QTest::addColumn<qint64>("size");
    QTest::newRow("first section") << le32(1) + le32(0x800) << false << qint64(0) << qint64(0x800);
    // A stored 0x2001 reads as offset 0x2000.
    QTest::newRow("later section") << le32(0x2001) + le32(0x1000) << false << qint64(0x2000) << qint64(0x1000);
    QTest::newRow("seek FF FF FF") << le32(0xFFFFFF) + le32(0) << true << qint64(0xFFFFFF) << qint64(0);
    QTest::newRow("seek FF FF FF FF") << le32(0xFFFFFFFF) + le32(0) << true << qint64(0xFFFFFFFF) << qint64(0);
    // A size of 0 makes an entry invalid whatever its seek, and the raw seek is kept as read.
    QTest::newRow("size 0") << le32(0) + le32(0) << true << qint64(0) << qint64(0);
    QTest::newRow("size 0 with a seek") << le32(0x801) + le32(0) << true << qint64(0x801) << qint64(0);
}

void MngrphdTest::entries()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, invalid);
    QFETCH(qint64, seek);
    QFETCH(qint64, size);
    Mngrphd header(m_game_data, bytes);
    QCOMPARE(header.get_entry_list().size(), 1);
    const MngrphdEntry& entry = header.get_entry_list().first();
    QCOMPARE(entry.invalid_value, invalid);
    QCOMPARE(entry.seek, seek);
    QCOMPARE(entry.size, size);
    QCOMPARE(header.get_valid_entry_list().size(), invalid ? 0 : 1);
    // Writing back must reproduce the input exactly, invalid markers included.
    QCOMPARE(header.update_data_hex(), bytes);
}

void MngrphdTest::bad_header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("length not a multiple of 8") << le32(1) + le32(0x800) + hex("01 00 00");
    // A non-zero size with stored seek 0 would decode to offset -1, so it is refused.
    QTest::newRow("valid entry with seek 0") << le32(0) + le32(0x800);
}

void MngrphdTest::bad_header()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ValueError, Mngrphd(m_game_data, bytes));
}

QTEST_GUILESS_MAIN(MngrphdTest)
#include "mngrphd_test.moc"

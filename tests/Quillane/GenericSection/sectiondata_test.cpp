/*
 * Tests SectionData, a table of 2-byte little-endian offsets. Parsing makes one offset field per
 * entry, with id k sitting 2*k bytes into the table. Zero entries are skipped when
 * ignore_empty_offset is set, yet come back as 00 00 when the table is rebuilt. Offsets can be
 * rewritten from a text list laid end to end or from a value list. When the list length differs
 * from the entry count, a line is printed and the walk goes on. Any offset that would pass 0xFFFF
 * makes the whole rewrite throw ValueError and leaves every entry unchanged.
 */
#include "outputcapture.h"
#include "sectiondata.h"
#include "sectionfixture.h"

#include <QtTest>

using namespace sectionfixture;

class SectionDataTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void rebuild_by_text_list();
    void rebuild_by_value_list();
    void count_mismatch_is_logged_data();
    void count_mismatch_is_logged();
    void overflowing_offset_is_refused();
};

void SectionDataTest::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("nb_offset");
    QTest::addColumn<bool>("ignore_empty_offset");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QByteArray>("rebuilt");
    // With ignore_empty_offset, the zero entry gets no field, so only ids 0 and 2 remain.
    QTest::newRow("empty entry skipped") << table({0x10, 0, 0x20}) << 3 << true << QList<int>{0, 2}
                                         << QList<qint64>{0x10, 0x20} << table({0x10, 0, 0x20});
    QTest::newRow("empty entry kept") << table({0x10, 0, 0x20}) << 3 << false << QList<int>{0, 1, 2}
                                      << QList<qint64>{0x10, 0, 0x20} << table({0x10, 0, 0x20});
    // Three bytes for three entries: the odd last byte reads as 5 on its own, the missing entry
    // reads as 0, and rebuilding writes a full 6-byte table.
    QTest::newRow("cut entry reads short, missing one as 0")
        << QByteArray::fromHex("100005") << 3 << false << QList<int>{0, 1, 2} << QList<qint64>{0x10, 5, 0}
        << table({0x10, 5, 0});
}

void SectionDataTest::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, nb_offset);
    QFETCH(bool, ignore_empty_offset);
    QFETCH(QList<int>, ids);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QByteArray, rebuilt);
    SectionData data(game_data(), bytes, 0, 0, nb_offset, "Offsets", nullptr, ignore_empty_offset);
    QCOMPARE(data.get_nb_offset(), ids.size());
    QCOMPARE(data.get_all_offset(), offsets);
    for (int k = 0; k < ids.size(); ++k) {
        QCOMPARE(data.get_offset_list()[k].get_id(), ids[k]);
        QCOMPARE(data.get_offset_list()[k].get_own_offset(), 2 * ids[k]);
    }
    // Rebuilt untouched, the table keeps its width: skipped entries come back as 00 00 in place.
    QCOMPARE(data.update_data_hex(), rebuilt);
}

void SectionDataTest::rebuild_by_text_list()
{
    ListFF8Text list(game_data(), QByteArray(), 0, 0);
    list.add_text(zt("abc"));
    list.add_text(QByteArray());
    list.add_text(zt("de"));
    SectionData data(game_data(), table({0x10, 0, 0xFFFF, 0x30}), 0, 0, 4, "Offsets", &list, false);
    // The texts are laid from 8. Entry 0 gets 8. Entry 2 gets the empty text at 8 + 4 = 12. Entry
    // 3 gets "de" also at 12, because the empty text takes no bytes.
    data.set_all_offset_by_text_list(list.get_text_list(), 8);
    // The zero entry stays 0 and takes no text; FF FF is rewritten like any other entry.
    QCOMPARE(data.get_all_offset(), (QList<qint64>{8, 0, 12, 12}));
    QCOMPARE(data.update_data_hex(), table({8, 0, 12, 12}));
}

void SectionDataTest::rebuild_by_value_list()
{
    SectionData data(game_data(), table({0x10, 0, 0x20}), 0, 0, 3, "Offsets", nullptr, false);
    // Values fill the non-zero entries in order: 0x10 becomes 0x100 and 0x20 becomes 0x200, while
    // the zero entry stays 0.
    data.set_all_offset_by_value_list({0x100, 0x200});
    QCOMPARE(data.get_all_offset(), (QList<qint64>{0x100, 0, 0x200}));
}

void SectionDataTest::count_mismatch_is_logged_data()
{
    QTest::addColumn<bool>("by_text");
    QTest::addColumn<QString>("line");
    QTest::newRow("text list") << true << "The size of the text list (1) is different than the nb of offset (2)";
    QTest::newRow("value list") << false << "The size of the value list (1) is different than the nb of offset (2)";
}

void SectionDataTest::count_mismatch_is_logged()
{
    QFETCH(bool, by_text);
    QFETCH(QString, line);
    ListFF8Text list(game_data(), QByteArray(), 0, 0);
    list.add_text(zt("abc"));
    SectionData data(game_data(), table({4, 8}), 0, 0, 2);
    // The capture is created before the rewrite, so the mismatch line lands in its text.
    OutputCapture capture;
    if (by_text)
        data.set_all_offset_by_text_list(list.get_text_list(), 4);
    else
        data.set_all_offset_by_value_list({4});
    QCOMPARE(capture.text(), line + "\n");
    // The walk goes on: the entry without a text or value of its own is still rewritten.
    QCOMPARE(data.get_all_offset(), (QList<qint64>{4, 8}));
}

void SectionDataTest::overflowing_offset_is_refused()
{
    ListFF8Text list(game_data(), QByteArray(), 0, 0);
    // The first text alone is over 40000 bytes, so with the second after it, the third offset goes
    // past 0xFFFF.
    list.add_text(zt(QString(40000, 'a')));
    list.add_text(zt(QString(30000, 'b')));
    list.add_text(zt("c"));
    SectionData data(game_data(), table({6, 10, 14}), 0, 0, 3);
    QVERIFY_THROWS_EXCEPTION(ValueError, data.set_all_offset_by_text_list(list.get_text_list(), 6));
    // No entry changes, not even the first one, whose new offset would have fit.
    QCOMPARE(data.get_all_offset(), (QList<qint64>{6, 10, 14}));
    // 0x10000 does not fit two bytes, so the value 1 before it is not applied either.
    QVERIFY_THROWS_EXCEPTION(ValueError, data.set_all_offset_by_value_list({1, 0x10000, 3}));
    QCOMPARE(data.get_all_offset(), (QList<qint64>{6, 10, 14}));
    QCOMPARE(data.update_data_hex(), table({6, 10, 14}));
}

QTEST_GUILESS_MAIN(SectionDataTest)
#include "sectiondata_test.moc"

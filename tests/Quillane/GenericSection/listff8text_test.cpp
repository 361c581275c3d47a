/*
 * Tests ListFF8Text, a block of texts cut by init_text from a list of offsets. A text runs from
 * its offset to the next larger offset, or to its terminator for the last text. FF FF entries,
 * repeated offsets and offsets past the block give empty texts. add_text appends texts placed one
 * after the other. update_data_hex joins the canonical bytes of all texts. A list is false until
 * it holds texts. Lists named "Test seed" keep each text's first byte raw instead of decoding it.
 */
#include "listff8text.h"
#include "sectionfixture.h"

#include <QtTest>

using namespace sectionfixture;

class ListFF8TextTest : public QObject {
    Q_OBJECT

private slots:
    void init_text_data();
    void init_text();
    void texts_are_placed_one_after_the_other();
    void test_seed_keeps_the_first_byte();
    void get_text_from_id_out_of_range();
};

void ListFF8TextTest::init_text_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("sizes");

    // Offsets 0 and 9 around "hello", a terminator and three filler zeros: the first text keeps 6
    // bytes and drops the filler.
    QTest::newRow("filler before the next offset is dropped")
        << zt("hello") + QByteArray(3, '\0') + zt("abc") << QList<qint64>{0, 9}
        << QStringList{"hello", "abc"} << QList<int>{6, 4};
    QTest::newRow("empty text between two offsets")
        << QByteArray(1, '\0') + zt("abc") << QList<qint64>{0, 1} << QStringList{"", "abc"} << QList<int>{1, 4};
    // The last text starts at a lone zero. Scanning from its second byte means that zero is not
    // read as its terminator, so it reads "cd" with 3 bytes.
    QTest::newRow("last text scanned from its second byte")
        << zt("ab") + QByteArray(1, '\0') + zt("cd") << QList<qint64>{0, 3}
        << QStringList{"ab", "cd"} << QList<int>{3, 3};
    QTest::newRow("last text stops at its terminator")
        << zt("ab") + zt("cd") + zt("zz") << QList<qint64>{0, 3} << QStringList{"ab", "cd"} << QList<int>{3, 3};
    // An FF FF entry yields an empty text of size 0 and takes no bytes; the next offset still
    // reads "de".
    QTest::newRow("FF FF entry is an empty text")
        << zt("abc") + zt("de") << QList<qint64>{0, 0xFFFF, 4} << QStringList{"abc", "", "de"} << QList<int>{4, 0, 3};
    QTest::newRow("every later entry FF FF")
        << zt("abc") << QList<qint64>{0, 0xFFFF} << QStringList{"abc", ""} << QList<int>{4, 0};
    // Of two equal offsets, the earlier one gets an empty text of size 0 and the later one gets
    // the bytes.
    QTest::newRow("equal offsets: the first is empty")
        << zt("abc") + zt("de") << QList<qint64>{0, 0, 4} << QStringList{"", "abc", "de"} << QList<int>{0, 4, 3};
    QTest::newRow("last text without terminator runs to the end")
        << zt("ab") + enc("cd") << QList<qint64>{0, 3} << QStringList{"ab", "cd"} << QList<int>{3, 3};
    // Offset 40 lies past a 3-byte block, giving an empty text of size 0.
    QTest::newRow("offset beyond the block") << zt("ab") << QList<qint64>{0, 40} << QStringList{"ab", ""}
                                             << QList<int>{3, 0};
}

void ListFF8TextTest::init_text()
{
    QFETCH(QByteArray, block);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, sizes);
    ListFF8Text list(game_data(), block, 0, 0, "Battle text");
    // No text has been cut yet, so the list converts to false.
    QVERIFY(!list);
    list.init_text(offsets);
    QCOMPARE(int(list.get_text_list().size()), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(list.get_text_from_id(i), texts[i]);
        QCOMPARE(list.get_text_list()[i]->get_size(), sizes[i]);
    }
    QVERIFY(list);
    // A second cut replaces the texts instead of adding to them; an empty list of offsets does nothing.
    list.init_text(offsets);
    list.init_text({});
    QCOMPARE(int(list.get_text_list().size()), texts.size());
}

void ListFF8TextTest::texts_are_placed_one_after_the_other()
{
    // The last constructor argument becomes each text's cursor location size.
    ListFF8Text list(game_data(), QByteArray(), 2, 100, "Names", nullptr, 3);
    list.add_text(zt("Squall"));
    list.add_text(QByteArray());
    list.add_text(zt("Zell") + QByteArray(2, '\0'));
    const FF8TextList& texts = list.get_text_list();
    QCOMPARE(texts[0]->get_id(), 0);
    QCOMPARE(texts[0]->get_own_offset(), 0);
    // "Squall" with its terminator is 7 bytes. The empty text has no bytes, so it and "Zell" both
    // sit at offset 7.
    QCOMPARE(texts[1]->get_own_offset(), 7);
    QCOMPARE(texts[2]->get_id(), 2);
    QCOMPARE(texts[2]->get_own_offset(), 7);
    QCOMPARE(texts[2]->get_cursor_location_size(), 3);
    // The filler after "Zell" is dropped, giving 7 + 5 = 12 bytes.
    QCOMPARE(list.update_data_hex(), zt("Squall") + zt("Zell"));
    QCOMPARE(list.get_size(), 12);
}

void ListFF8TextTest::test_seed_keeps_the_first_byte()
{
    // 03 30 is a character name code; in a "Test seed" list the first byte is a raw placeholder.
    const QByteArray block = QByteArray::fromHex("0330") + zt("ab") + QByteArray::fromHex("0330") + zt("cd");
    ListFF8Text seeds(game_data(), block, 0, 0, "Test seed 3");
    seeds.init_text({0, 5});
    QVERIFY(seeds.get_text_from_id(0).startsWith("{x03}"));
    QVERIFY(seeds.get_text_from_id(1).startsWith("{x03}"));
    // The raw first bytes are written back as they were, so the block round-trips exactly.
    QCOMPARE(seeds.update_data_hex(), block);

    // A first byte 00 stays too, though a typed 00 is refused elsewhere.
    const QByteArray zero_first = QByteArray(1, '\0') + zt("ab");
    ListFF8Text zero_seed(game_data(), zero_first, 0, 0, "Test seed 1");
    zero_seed.init_text({0});
    QCOMPARE(zero_seed.get_text_from_id(0), QStringLiteral("{x00}ab"));
    QCOMPARE(zero_seed.update_data_hex(), zero_first);

    // With a name not starting "Test seed", the same 03 30 pair decodes as a name placeholder.
    ListFF8Text plain(game_data(), block, 0, 0, "Names");
    plain.init_text({0, 5});
    QVERIFY(plain.get_text_from_id(0).startsWith("{Squall}"));
}

void ListFF8TextTest::get_text_from_id_out_of_range()
{
    ListFF8Text list(game_data(), zt("a"), 0, 0);
    list.init_text({0});
    QCOMPARE(list.get_text_from_id(0), QStringLiteral("a"));
    // Both an index past the end and a negative one throw IndexError.
    QVERIFY_THROWS_EXCEPTION(IndexError, list.get_text_from_id(1));
    QVERIFY_THROWS_EXCEPTION(IndexError, list.get_text_from_id(-1));
}

QTEST_GUILESS_MAIN(ListFF8TextTest)
#include "listff8text_test.moc"

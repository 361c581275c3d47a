// The shop file model: the item list, decoding and encoding shop.bin, and openings that fail.
#include "garrowmanager.h"

#include "outputcapture.h"
#include "quillaneerrors.h"
#include "shopfixture.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using shopfixture::shop_file;
using testsupport::read_file;
using testsupport::write_file;

// The slots are defined below. All of them share one temporary folder, and data rows rewrite the
// same file names in it.
class GarrowManagerTest : public QObject {
    Q_OBJECT

private slots:
    void item_list_is_read_in_file_order();
    void item_list_lines_data();
    void item_list_lines();
    void malformed_item_list_names_the_line_data();
    void malformed_item_list_names_the_line();
    void missing_item_list_is_an_error();
    void rare_byte_decodes_data();
    void rare_byte_decodes();
    void unchanged_file_is_written_back_byte_for_byte();
    void edits_write_ids_and_rare_bytes();
    void failed_opening_changes_nothing_data();
    void failed_opening_changes_nothing();
    void second_file_replaces_the_first();
    void nothing_to_write_without_a_file();
    void failed_write_keeps_the_file();

private:
    // Created with the test object and removed when it is destroyed, after every slot has run.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void GarrowManagerTest::item_list_is_read_in_file_order()
{
    // Made without a folder, the manager reads its built-in item list.
    GarrowManager manager;
    const auto& items = manager.item_values();
    // The built-in list holds more than 100 items, starting with id 0, and the name at list index
    // 1 is "Potion".
    QVERIFY(items.size() > 100);
    QCOMPARE(items[0].id, uint8_t(0));
    QCOMPARE(items[1].name, QStringLiteral("Potion"));
    QCOMPARE(manager.item_name(1), QStringLiteral("Potion"));
    // Ids past the list are named, never refused.
    QCOMPARE(manager.item_name(0xFF), QStringLiteral("255:UNKNOWN"));
}

void GarrowManagerTest::item_list_lines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("names");
    // An id is hexadecimal in either case: "1a" gives 0x1A, which is 26.
    QTest::newRow("plain") << QByteArray("00<(none)\n1a<Potion") << QList<int>{0, 0x1A}
                           << QStringList{"(none)", "Potion"};
    // Text after a second '<' on a line is dropped.
    QTest::newRow("name ends at the second <") << QByteArray("0F<Holy Water<note") << QList<int>{0x0F}
                                               << QStringList{"Holy Water"};
    QTest::newRow("line break after the last entry") << QByteArray("01<A\n02<B\n") << QList<int>{1, 2}
                                                     << QStringList{"A", "B"};
    QTest::newRow("Windows line breaks") << QByteArray("01<A\r\n02<B\r\n") << QList<int>{1, 2}
                                         << QStringList{"A", "B"};
    // Names are decoded as UTF-8.
    QTest::newRow("UTF-8 names") << QByteArray("01<Pot\xC3\xA9, \xD0\x97\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xB5") << QList<int>{1}
                                 << QStringList{QStringLiteral("Pot\u00E9, \u0417\u0435\u043B\u044C\u0435")};
    // Names may repeat, as long as each id is different.
    QTest::newRow("duplicate names") << QByteArray("01<Potion\n02<Potion") << QList<int>{1, 2}
                                     << QStringList{"Potion", "Potion"};
}

void GarrowManagerTest::item_list_lines()
{
    QFETCH(QByteArray, text);
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, names);
    // A static parse. The file name is passed only so that it can appear in error messages.
    const auto items = GarrowManager::parse_item_list(text, QStringLiteral("item.txt"));
    QList<int> got_ids;
    QStringList got_names;
    for (const auto& item : items) {
        got_ids << item.id;
        got_names << item.name;
    }
    QCOMPARE(got_ids, ids);
    QCOMPARE(got_names, names);
}

// Each row pairs malformed text with part of the message expected, which counts lines from 1.
void GarrowManagerTest::malformed_item_list_names_the_line_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty line") << QByteArray("01<A\n\n02<B") << QStringLiteral("line 2: empty line");
    QTest::newRow("no <") << QByteArray("01<A\n02 B") << QStringLiteral("line 2: no \"<\"");
    // "0G" is not a hexadecimal number.
    QTest::newRow("id not hexadecimal") << QByteArray("01<A\n0G<B") << QStringLiteral("line 2: the id \"0G\" is not");
    QTest::newRow("no id") << QByteArray("<A") << QStringLiteral("line 1: the id \"\" is not");
    // The hexadecimal 100 is 256, one past the largest byte value of 255.
    QTest::newRow("id past a byte") << QByteArray("100<A") << QStringLiteral("line 1: the id 100 does not fit");
    // "1" and "01" both parse as 1, so the second line repeats an id.
    QTest::newRow("id given twice") << QByteArray("01<A\n1<B") << QStringLiteral("line 2: the id 1 is already given on line 1");
    // Empty text counts as one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("line 1: empty line");
}

void GarrowManagerTest::malformed_item_list_names_the_line()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, expected);
    try {
        GarrowManager::parse_item_list(text, QStringLiteral("item.txt"));
        // Reached only when parsing did not throw.
        QFAIL("no error");
    } catch (const ValueError& error) {
        // Every such message starts by naming the list file.
        QVERIFY2(error.message().startsWith(QStringLiteral("Malformed item list item.txt, ")), qPrintable(error.message()));
        QVERIFY2(error.message().contains(expected), qPrintable(error.message()));
    }
}

void GarrowManagerTest::missing_item_list_is_an_error()
{
    // The folder passed does not exist, so no item list can be found and construction throws.
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, (void)GarrowManager(m_dir.filePath(QStringLiteral("none"))));
}

void GarrowManagerTest::rare_byte_decodes_data()
{
    // Each row gives a rare byte, whether it should read as rare, and whether a warning about it
    // is logged.
    QTest::addColumn<int>("byte");
    QTest::addColumn<bool>("rare");
    QTest::addColumn<bool>("logged");
    QTest::newRow("0 rare") << 0x00 << true << false;
    QTest::newRow("255 not rare") << 0xFF << false << false;
    QTest::newRow("7 not rare") << 0x07 << false << true;
}

void GarrowManagerTest::rare_byte_decodes()
{
    QFETCH(int, byte);
    QFETCH(bool, rare);
    QFETCH(bool, logged);
    GarrowManager manager;
    OutputCapture capture;
    // The fixture tuple is {shop, entry, item id, rare byte}: here shop 3, entry 5, item 0x10.
    manager.load_shop_data(shop_file({{3, 5, 0x10, static_cast<uint8_t>(byte)}}));
    QCOMPARE(manager.shop(3).rare(5), rare);
    // Entries are numbered from 1 in the message, so entry index 5 shows as "entry 6". Only byte 7
    // is reported; 0 and 0xFF are expected values.
    QCOMPARE(capture.text().contains(QStringLiteral("Unexpected rarity 7 in shop 3, entry 6")), logged);
}

void GarrowManagerTest::unchanged_file_is_written_back_byte_for_byte()
{
    // Odd rare bytes, ids the item list lacks and bytes after the 640th all come back as read.
    const QByteArray original = shop_file({{0, 0, 0x00, 0x07}, {1, 2, 0xFF, 0xFF}, {19, 15, 0xC6, 0x80}},
                                          QByteArray("\x01\x02\xff tail", 8));
    // The file is written first and then opened, so the manager remembers its path for the write
    // below.
    QVERIFY(write_file(path("same.bin"), original));
    GarrowManager manager;
    manager.read_shop_file(path("same.bin"));
    // An id missing from the list is shown as "255:UNKNOWN" but is still held as 0xFF.
    QCOMPARE(manager.item_name(manager.shop(1).item[2]), QStringLiteral("255:UNKNOWN"));
    // With no argument, the write goes back to the path that was opened.
    manager.write_shop_file();
    QCOMPARE(read_file(path("same.bin")), original);
}

void GarrowManagerTest::edits_write_ids_and_rare_bytes()
{
    GarrowManager manager;
    // Three entries of shop 2 all hold item 5 and the odd rare byte 7, followed by a four-byte
    // tail.
    manager.load_shop_data(shop_file({{2, 0, 0x05, 0x07}, {2, 1, 0x05, 0x07}, {2, 2, 0x05, 0x07}}, "TAIL"));
    Shop& shop = manager.shop(2);
    shop.item[0] = 0x33;
    shop.set_rare(0, true);  // 7 toggled on: rare
    shop.set_rare(1, false); // shown unchecked already: the byte stays
    shop.set_rare(2, true);
    shop.set_rare(2, false); // toggled on and off again: not rare
    // shop_data() encodes the shops without writing a file.
    const QByteArray out = manager.shop_data();
    // The encoded data keeps the full shop size plus the four tail bytes.
    QCOMPARE(out.size(), shopfixture::SIZE + 4);
    // Each entry takes 2 bytes, id then rare byte. Six bytes from entry 0 therefore read 33 00
    // (new id, rare), 05 07 (byte 7 kept), 05 ff (not rare).
    QCOMPARE(out.mid(shopfixture::entry_pos(2, 0), 6), QByteArray("\x33\x00\x05\x07\x05\xff", 6));
    QCOMPARE(out.right(4), QByteArray("TAIL"));
}

void GarrowManagerTest::failed_opening_changes_nothing_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("exists");
    // 639 bytes is one short of the 640 that a shop file needs.
    QTest::newRow("639 bytes") << shop_file().left(shopfixture::SIZE - 1) << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("missing") << QByteArray() << false;
}

void GarrowManagerTest::failed_opening_changes_nothing()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, exists);
    const QByteArray first = shop_file();
    QVERIFY(write_file(path("first.bin"), first));
    // The "missing" row never writes its file.
    const QString bad_path = path(exists ? "bad.bin" : "missing.bin");
    if (exists)
        QVERIFY(write_file(bad_path, bad));

    GarrowManager manager;
    manager.read_shop_file(path("first.bin"));
    // An edit that is not yet saved must survive the failed opening.
    manager.shop(0).item[0] = 0x42;
    // A snapshot of the shops, for comparison after the failure.
    const GarrowManager::ShopList before = manager.shop_info();
    // Every row's failure must be a QuillaneError, whether the file is missing or too short.
    QVERIFY_THROWS_EXCEPTION(QuillaneError, manager.read_shop_file(bad_path));
    QCOMPARE(manager.file_path(), path("first.bin"));
    QVERIFY(manager.shop_info() == before);
    // Path, shops and held bytes all still belong to the first file.
    QCOMPARE(manager.shop_file_data(), first);

    manager.write_shop_file();
    // The kept edit reaches first.bin: the first byte is the id of shop 0, entry 0.
    QCOMPARE(read_file(path("first.bin")).at(0), '\x42');
    if (exists)
        QCOMPARE(read_file(bad_path), bad);
}

void GarrowManagerTest::second_file_replaces_the_first()
{
    const QByteArray first = shop_file({}, "first tail");
    const QByteArray second = shop_file({{0, 0, 0x20, 0x00}}, "2");
    QVERIFY(write_file(path("a.bin"), first));
    QVERIFY(write_file(path("b.bin"), second));
    GarrowManager manager;
    manager.read_shop_file(path("a.bin"));
    manager.read_shop_file(path("b.bin"));
    QCOMPARE(manager.shop(0).item[0], uint8_t(0x20));
    manager.write_shop_file();
    // The write goes to b.bin, the file opened last, and leaves a.bin as it was.
    QCOMPARE(read_file(path("b.bin")), second);
    QCOMPARE(read_file(path("a.bin")), first);
}

void GarrowManagerTest::nothing_to_write_without_a_file()
{
    GarrowManager manager;
    // An empty path opens nothing and does not throw.
    manager.read_shop_file(QString());
    QVERIFY(manager.file_path().isEmpty());
    // With no file held, a write has no target and throws ValueError.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.write_shop_file());
}

void GarrowManagerTest::failed_write_keeps_the_file()
{
    const QByteArray original = shop_file();
    QVERIFY(write_file(path("locked.bin"), original));
    GarrowManager manager;
    manager.read_shop_file(path("locked.bin"));
    manager.shop(0).item[0] = 0x42;
    // The folders of this path do not exist, so the write throws FileAccessError.
    QVERIFY_THROWS_EXCEPTION(FileAccessError, manager.write_shop_file(path("no/such/folder/shop.bin")));
    // The held bytes are those of the file on disk until a write succeeds.
    QCOMPARE(manager.shop_file_data(), original);
}

// No widgets are made, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(GarrowManagerTest)
#include "garrowmanager_test.moc"

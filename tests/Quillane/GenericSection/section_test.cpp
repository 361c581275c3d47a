/*
 * Tests Section, a raw byte section. fill pads with zeros up to the next multiple of a positive
 * width. get_data_hex gives the live buffer, so in-place edits show in the bytes but not in
 * get_size. The cached size is refreshed by update_data_hex or by setting new bytes. A section
 * with no bytes is false.
 */
#include "section.h"
#include "sectionfixture.h"

#include <QtTest>

using sectionfixture::game_data;

class SectionTest : public QObject {
    Q_OBJECT

private slots:
    void fill_data();
    void fill();
    void fill_refuses_a_non_positive_width();
    void live_buffer_and_cached_size();
    void truth_value();
};

void SectionTest::fill_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("fill_value");
    QTest::addColumn<int>("expected");
    // 2049 bytes padded to a 2048 width become two blocks, 4096 bytes; a length already on a
    // multiple is left alone.
    QTest::newRow("2049 -> 4096") << 2049 << 2048 << 4096;
    QTest::newRow("empty stays empty") << 0 << 2048 << 0;
    QTest::newRow("exact multiple unchanged") << 48 << 24 << 48;
    QTest::newRow("name field") << 7 << 24 << 24;
    QTest::newRow("default 256") << 1 << 256 << 256;
}

void SectionTest::fill()
{
    QFETCH(int, length);
    QFETCH(int, fill_value);
    QFETCH(int, expected);
    Section section(game_data(), QByteArray(length, '\x11'), 0, 0);
    section.fill(fill_value);
    QCOMPARE(section.get_size(), expected);
    QCOMPARE(section.get_data_hex().size(), expected);
    QCOMPARE(section.get_data_hex().left(length), QByteArray(length, '\x11'));
    QCOMPARE(section.get_data_hex().mid(length), QByteArray(expected - length, '\0'));
}

void SectionTest::fill_refuses_a_non_positive_width()
{
    Section section(game_data(), QByteArray(3, 'a'), 0, 0);
    // A width of 0 is refused, and the size stays 3.
    QVERIFY_THROWS_EXCEPTION(ValueError, section.fill(0));
    QCOMPARE(section.get_size(), 3);
}

void SectionTest::live_buffer_and_cached_size()
{
    Section section(game_data(), QByteArray("abc"), 4, 10, "raw");
    QCOMPARE(section.get_type(), SectionType::DATA);
    // Appending through the returned buffer changes the stored bytes directly.
    section.get_data_hex().append("de");
    // The size is a cache: growing the buffer in place does not refresh it.
    QCOMPARE(section.get_size(), 3);
    QCOMPARE(section.get_data_hex(), QByteArray("abcde"));
    QCOMPARE(section.update_data_hex(), QByteArray("abcde"));
    QCOMPARE(section.get_size(), 5);
    section._set_data_hex(QByteArray("x"));
    // Setting new bytes refreshes the size as well, here to 1.
    QCOMPARE(section.size(), 1);
}

void SectionTest::truth_value()
{
    QVERIFY(!Section(game_data(), QByteArray(), 0, 0));
    QVERIFY(Section(game_data(), QByteArray(1, '\0'), 0, 0));
}

QTEST_GUILESS_MAIN(SectionTest)
#include "section_test.moc"

/*
 * Tests FF8Text, one encoded text. Given bytes are made canonical: the encoding up to the first
 * terminator, zeros inside it dropped, and one terminator appended. Input with no bytes at all
 * gives a text with no place and no terminator. A failed edit leaves the text, bytes and size as
 * they were. Placed texts keep a terminator when emptied, and fixed-empty texts refuse any text.
 * Compression swaps letter pairs for single codes, shown as braced pairs in the string. Whether it
 * applies depends on the text id's parity and a two-bit compressible mask.
 */
#include "ff8text.h"
#include "sectionfixture.h"

#include <QtTest>

using namespace sectionfixture;

class FF8TextTest : public QObject {
    Q_OBJECT

private slots:
    void canonical_bytes_data();
    void canonical_bytes();
    void failed_edit_leaves_the_text_unchanged();
    void emptied_text_keeps_its_terminator();
    void compress_data();
    void compress();
    void compress_twice_is_once_and_uncompress_restores();
};

void FF8TextTest::canonical_bytes_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("filler after the terminator is dropped") << zt("hello") + QByteArray(3, '\0') << "hello" << zt("hello");
    QTest::newRow("missing terminator added") << enc("hello") << "hello" << zt("hello");
    // A zero inside the encoding is dropped rather than ending the text, so "ab", 00, "cd" reads
    // as "abcd".
    QTest::newRow("zero inside dropped") << enc("ab") + QByteArray(1, '\0') + enc("cd") << "abcd" << zt("abcd");
    QTest::newRow("terminator only keeps its terminator") << QByteArray(1, '\0') << "" << QByteArray(1, '\0');
    // No bytes means the text has no place, so it stays zero-sized instead of gaining a
    // terminator.
    QTest::newRow("no bytes: no place, no terminator") << QByteArray() << "" << QByteArray();
}

void FF8TextTest::canonical_bytes()
{
    QFETCH(QByteArray, given);
    QFETCH(QString, text);
    QFETCH(QByteArray, stored);
    const FF8Text ff8_text(game_data(), 0, given, 0);
    QCOMPARE(ff8_text.get_type(), SectionType::FF8_TEXT);
    QCOMPARE(ff8_text.get_str(), text);
    QCOMPARE(ff8_text.get_data_hex(), stored);
    QCOMPARE(ff8_text.get_size(), stored.size());
}

void FF8TextTest::failed_edit_leaves_the_text_unchanged()
{
    FF8Text text(game_data(), 0, zt("Rinoa"), 0);
    // U+4E00 has no encoding, so the whole edit is refused.
    QVERIFY_THROWS_EXCEPTION(ValueError, text.set_str(QStringLiteral("Rin\u4e00oa")));
    QCOMPARE(text.get_str(), QStringLiteral("Rinoa"));
    QCOMPARE(text.get_data_hex(), zt("Rinoa"));
    QCOMPARE(text.get_size(), zt("Rinoa").size());
}

void FF8TextTest::emptied_text_keeps_its_terminator()
{
    // A text with a place keeps a lone terminator when emptied, so its offset stays its own.
    FF8Text placed(game_data(), 0, zt("Rinoa"), 0);
    placed.set_str("");
    QCOMPARE(placed.get_data_hex(), QByteArray(1, '\0'));
    QCOMPARE(placed.get_size(), 1);

    // Without a place it has no bytes until it holds text; from then on it keeps one.
    FF8Text placeless(game_data(), 0, QByteArray(), 0);
    QVERIFY(!placeless.has_place());
    QCOMPARE(placeless.get_size(), 0);
    placeless.set_str("a");
    placeless.set_str("");
    QCOMPARE(placeless.get_size(), 1);

    // An entry without text stays empty.
    FF8Text fixed(game_data(), 0, QByteArray(), 0);
    // A fixed-empty text accepts only the empty string, and a text that holds text cannot be made
    // fixed-empty.
    fixed.set_fixed_empty(true);
    QVERIFY_THROWS_EXCEPTION(ValueError, fixed.set_str("a"));
    fixed.set_str("");
    QCOMPARE(fixed.get_size(), 0);
    placed.set_str("x");
    QVERIFY_THROWS_EXCEPTION(ValueError, placed.set_fixed_empty(true));
}

void FF8TextTest::compress_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("compressible");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The mask works bit by bit: 1 compresses even ids, 2 compresses odd ids, 3 both, 0 none. So
    // id 0 with mask 1 turns "line" into "l{in}e", while id 1 with mask 1 leaves it.
    QTest::newRow("even id, even only") << 0 << 1 << "line"
                                        << "l{in}e";
    QTest::newRow("odd id, even only") << 1 << 1 << "line"
                                       << "line";
    QTest::newRow("odd id, odd only") << 3 << 2 << "line"
                                      << "l{in}e";
    QTest::newRow("even id, odd only") << 2 << 2 << "line"
                                       << "line";
    QTest::newRow("none") << 0 << 0 << "line"
                          << "line";
    QTest::newRow("all") << 5 << 3 << "line"
                         << "l{in}e";
    // Pairs apply in their fixed order: "e " is taken before "ne", then "on".
    QTest::newRow("order") << 0 << 3 << "one "
                           << "{on}{e }";
    // Braced placeholders are never split into pairs; only the plain tail "again" becomes
    // "{ag}a{in}".
    QTest::newRow("placeholders untouched") << 0 << 3 << "{Rinoa}{NewPage}again"
                                            << "{Rinoa}{NewPage}{ag}a{in}";
    // A string with a backslash escape is expected back unchanged.
    QTest::newRow("escapes untouched") << 0 << 3 << "Go\\nthe"
                                       << "Go\\nthe";
}

void FF8TextTest::compress()
{
    QFETCH(int, id);
    QFETCH(int, compressible);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The last constructor argument is the id whose parity the mask is checked against.
    FF8Text ff8_text(game_data(), 0, zt(text), id);
    QCOMPARE(ff8_text.get_str(), text);
    ff8_text.compress_str(compressible);
    QCOMPARE(ff8_text.get_str(), expected);
    QCOMPARE(ff8_text.get_data_hex(), zt(expected));
}

void FF8TextTest::compress_twice_is_once_and_uncompress_restores()
{
    const QString original = QStringLiteral("All the GF are fine, well done");
    FF8Text text(game_data(), 0, zt(original), 0);
    text.compress_str();
    const QString once = text.get_str();
    QVERIFY(once != original);
    // Each compressed pair becomes one code, so the stored bytes shrink.
    QVERIFY(text.get_size() < zt(original).size());
    // Compressing again finds no pairs left to replace, so the string stays as after the first
    // pass.
    text.compress_str();
    QCOMPARE(text.get_str(), once);
    text.uncompress_str();
    QCOMPARE(text.get_str(), original);
    QCOMPARE(text.get_data_hex(), zt(original));
    // 4 lies outside the two-bit mask range.
    QVERIFY_THROWS_EXCEPTION(ValueError, text.compress_str(4));
}

QTEST_GUILESS_MAIN(FF8TextTest)
#include "ff8text_test.moc"

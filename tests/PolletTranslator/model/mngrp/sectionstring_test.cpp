/*
 * Checks SectionString, a section holding a 16-bit count, that many 16-bit offsets and the
 * zero-terminated texts they point to, where an offset of 0 is a slot with no text. Editing a text
 * and then calling update_data_hex rebuilds the offsets and the texts. The tests pin which
 * trailing bytes are kept or dropped. They also cover SeeD test texts, whose first byte is an
 * answer shown as {xHH}, and tables that must be refused. Last come file loads and saves, where a
 * failed load leaves the section as it was.
 */
#include "sectionstring.h"

#include "mngrptestdata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;

class SectionStringTest : public QObject {
    Q_OBJECT

private slots:
    void offsets_follow_the_texts();
    void all_zero_offsets_hold_no_text();
    void round_trip_data();
    void round_trip();
    void seed_text_of_a_lone_zero_keeps_its_terminator();
    void seed_tests_keep_answers_and_padding();
    void seed_test_text_without_its_answer_is_refused_data();
    void seed_test_text_without_its_answer_is_refused();
    void bad_bytes_data();
    void bad_bytes();
    void namedic_file_round_trip();
    void failed_load_keeps_the_section();
};

void SectionStringTest::offsets_follow_the_texts()
{
    // n = 3, offsets 8, 0, 12: two texts; one more character in the first gives 8, 0, 13.
    const QByteArray bytes = le16(3) + le16(8) + le16(0) + le16(12) + zt("abc") + zt("de");
    SectionString section(game_data(), bytes, 4, 0x800, "Menu");
    QCOMPARE(section.get_type(), SectionType::MNGRP_STRING);
    QCOMPARE(section.get_text_section().get_type(), SectionType::FF8_TEXT);
    QCOMPARE(section.get_text_section().get_name(), QStringLiteral("Menu"));
    QCOMPARE(strings(section.get_text_list()), (QStringList{"abc", "de"}));
    // The section tests true when it holds at least one text and false when it holds none.
    QVERIFY(section);
    QCOMPARE(section.update_data_hex(), bytes);

    section.get_text_list()[0]->set_str("abcd");
    // Only the offset after the edited text moves; the 0 of the empty slot stays 0.
    QCOMPARE(section.update_data_hex(), le16(3) + le16(8) + le16(0) + le16(13) + zt("abcd") + zt("de"));
    QCOMPARE(section.get_offset_section().get_all_offset(), (QList<qint64>{8, 0, 13}));
}

void SectionStringTest::all_zero_offsets_hold_no_text()
{
    // Two slots, both 0, with ten zero bytes after them.
    SectionString section(game_data(), le16(2) + le16(0) + le16(0) + QByteArray(10, '\0'));
    QVERIFY(section.get_text_list().empty());
    QVERIFY(!section);
}

void SectionStringTest::round_trip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    // string_section lays out the count, the offsets and the texts; std::nullopt makes an empty
    // slot with offset 0.
    const QByteArray plain = string_section({zt("Squall"), std::nullopt, zt("Rinoa{Squall}"), zt("x")});
    QTest::newRow("back to back") << plain << plain;
    // Zero padding after the last text is the archive's padding: written again by the archive.
    QTest::newRow("zero padding dropped") << plain + QByteArray(30, '\0') << plain;
    // A zero followed by other bytes is not padding, so all three bytes stay.
    const QByteArray tail = string_section({zt("a")}) + QByteArray("\0\x07\x08", 3);
    QTest::newRow("other bytes after the texts kept") << tail << tail;
    // An empty last text is its lone 0; the 0 after it already belongs to what follows.
    const QByteArray after_empty = string_section({zt("a"), zt("")}) + QByteArray("\0\x07\x08", 3);
    QTest::newRow("other bytes after an empty last text kept") << after_empty << after_empty;
    // Empty input is accepted and gives empty output; a single byte is refused further down.
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void SectionStringTest::round_trip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    SectionString section(game_data(), bytes);
    QCOMPARE(section.update_data_hex(), expected);
}

void SectionStringTest::seed_text_of_a_lone_zero_keeps_its_terminator()
{
    // A seed text's first byte is its own, shown raw: a last text read as 00 is {x00} and the 0 after
    // it is its terminator, not the start of what follows.
    const QByteArray bytes = le16(1) + le16(4) + QByteArray("\0\0\x07\x08", 4);
    // These sections carry seed test names, and the {x00} and {x01} prefixes expected below show
    // each text's first byte read raw.
    SectionString seeds(game_data(), bytes, 0, 0, "Test seed 1");
    QCOMPARE(seeds.get_text_list()[0]->get_str(), QStringLiteral("{x00}"));
    QCOMPARE(seeds.update_data_hex(), bytes);
}

void SectionStringTest::seed_tests_keep_answers_and_padding()
{
    // As the game stores them: the answer byte (0 yes, 1 no), the text, a terminator, zeros up to a
    // multiple of 4 bytes; zeros after the last one are the archive's padding.
    const QByteArray stored = string_section({seed_question(0, enc("Yes?")), seed_question(1, enc("No, sir")),
                                              seed_question(0, enc("Okay"))});
    // The seven trailing zeros are dropped on write.
    SectionString seeds(game_data(), stored + QByteArray(7, '\0'), 0, 0, "Test seed 1");
    QCOMPARE(strings(seeds.get_text_list()), (QStringList{"{x00}Yes?", "{x01}No, sir", "{x00}Okay"}));
    QCOMPARE(seeds.update_data_hex(), stored);

    // The answer changes by its {xHH}; edited texts keep the game's padding.
    seeds.get_text_list()[0]->set_str("{x01}Yes?");
    seeds.get_text_list()[1]->set_str("{x00}No, sir!");
    // Padding is worked out again for the new lengths, so "No, sir!" with one more character still
    // ends on a multiple of 4.
    QCOMPARE(seeds.update_data_hex(), string_section({seed_question(1, enc("Yes?")), seed_question(0, enc("No, sir!")),
                                                      seed_question(0, enc("Okay"))}));

    // A last text not followed by its padding (the section ends, or other bytes follow) stays as read.
    const QByteArray unpadded_last = string_section({seed_question(0, enc("Yes?")), QByteArray(1, '\1') + zt("Okay")});
    // Both the bare end and the case with 00 07 after it must come back unchanged.
    for (const QByteArray& bytes : {unpadded_last, unpadded_last + QByteArray("\0\x07", 2)}) {
        SectionString ends(game_data(), bytes, 0, 0, "Test seed 3");
        QCOMPARE(ends.update_data_hex(), bytes);
    }

    // Seed texts stored back to back stay so.
    const QByteArray bare = string_section({QByteArray(1, '\1') + zt("abc"), QByteArray(1, '\0') + zt("de")});
    SectionString unpadded(game_data(), bare, 0, 0, "Test seed 2");
    QCOMPARE(strings(unpadded.get_text_list()), (QStringList{"{x01}abc", "{x00}de"}));
    unpadded.get_text_list()[0]->set_str("{x00}abc");
    // Texts stored back to back gain no padding, even after an edit.
    QCOMPARE(unpadded.update_data_hex(), string_section({QByteArray(1, '\0') + zt("abc"), QByteArray(1, '\0') + zt("de")}));
}

void SectionStringTest::seed_test_text_without_its_answer_is_refused_data()
{
    QTest::addColumn<QString>("text");
    // Each row either lacks a single raw answer byte at the start or holds a 00 after it.
    QTest::newRow("no answer byte") << "Yes?";
    QTest::newRow("a name first") << "{Squall}Yes?";
    QTest::newRow("two raw bytes first") << "{x0041}Yes?";
    QTest::newRow("00 after the answer") << "{x00}Ye{x00}s?";
    QTest::newRow("not hexadecimal") << "{xg0}Yes?";
}

void SectionStringTest::seed_test_text_without_its_answer_is_refused()
{
    QFETCH(QString, text);
    const QByteArray stored = string_section({seed_question(0, enc("Yes?")), seed_question(1, enc("No"))});
    SectionString seeds(game_data(), stored, 0, 0, "Test seed 1");
    FF8Text& question = *seeds.get_text_list()[0];
    // The refused text changes neither the stored string nor the section's bytes.
    QVERIFY_THROWS_EXCEPTION(ValueError, question.set_str(text));
    QCOMPARE(question.get_str(), QStringLiteral("{x00}Yes?"));
    QCOMPARE(seeds.update_data_hex(), stored);
}

void SectionStringTest::bad_bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Forty offsets would need 82 bytes of table, far past the bytes given.
    QTest::newRow("count runs past the bytes") << le16(40) + le16(6) + zt("a");
    QTest::newRow("one byte") << QByteArray(1, '\x01');
    // Offset 2 points inside the 6-byte header.
    QTest::newRow("offset into the table") << le16(2) + le16(2) + le16(6) + zt("a");
    QTest::newRow("offset past the end") << le16(1) + le16(50) + zt("a");
    // The second slot's text starts before the first slot's text.
    QTest::newRow("texts out of order") << le16(2) + le16(9) + le16(6) + zt("ab") + zt("cd");
}

void SectionStringTest::bad_bytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ValueError, SectionString(game_data(), bytes, 0, 0, "Broken"));
}

void SectionStringTest::namedic_file_round_trip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("namedic.bin");
    // A file on its own keeps whatever follows its texts, zeros included.
    const QByteArray bytes = string_section({zt("Balamb"), zt("Galbadia"), std::nullopt, zt("Esthar")}) + QByteArray(3, '\0');
    QVERIFY(testsupport::write_file(path, bytes));
    SectionString namedic(game_data());
    namedic.load_file(path);
    QCOMPARE(strings(namedic.get_text_list()), (QStringList{"Balamb", "Galbadia", "Esthar"}));
    // Saving with no edit writes the same bytes back.
    namedic.save_file(path);
    QCOMPARE(testsupport::read_file(path), bytes);

    namedic.get_text_list()[1]->set_str("Timber");
    namedic.save_file(path);
    SectionString reread(game_data());
    reread.load_file(path);
    QCOMPARE(strings(reread.get_text_list()), (QStringList{"Balamb", "Timber", "Esthar"}));
}

void SectionStringTest::failed_load_keeps_the_section()
{
    QTemporaryDir dir;
    const QString good = dir.filePath("namedic.bin");
    const QString bad = dir.filePath("bad_namedic.bin");
    QVERIFY(testsupport::write_file(good, string_section({zt("Balamb")})));
    // A count of 90 with only a few bytes after it.
    QVERIFY(testsupport::write_file(bad, le16(90) + zt("a")));
    SectionString namedic(game_data());
    namedic.load_file(good);
    // The refused load keeps the texts from the earlier good load, and a missing file likewise
    // leaves the section's bytes untouched.
    QVERIFY_THROWS_EXCEPTION(ValueError, namedic.load_file(bad));
    QCOMPARE(strings(namedic.get_text_list()), (QStringList{"Balamb"}));
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, namedic.load_file(dir.filePath("missing.bin")));
    QCOMPARE(namedic.update_data_hex(), string_section({zt("Balamb")}));
}

QTEST_GUILESS_MAIN(SectionStringTest)
#include "sectionstring_test.moc"

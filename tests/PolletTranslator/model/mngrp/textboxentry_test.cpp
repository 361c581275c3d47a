/*
 * Checks TextBoxEntry, a single text box made of an 8-byte head (three 16-bit fields and a 16-bit
 * length) followed by a zero-terminated title and text. It also checks SectionTextBoxEntry, which
 * init_section splits into entries at the locations an index gives it. After an edit,
 * update_data_hex rewrites each entry's length field and the section's list of locations. Trailing
 * zeros are left for the archive, and locations outside the bytes are refused.
 */
#include "sectiontextboxentry.h"
#include "textboxentry.h"

#include "mngrptestdata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;
using testsupport::hex;

class TextBoxEntryTest : public QObject {
    Q_OBJECT

private slots:
    void length_field_follows_the_texts();
    void entry_without_terminator_data();
    void entry_without_terminator();
    void empty_title_keeps_its_terminator();
    void section_round_trip_data();
    void section_round_trip();
    void section_cut_at_shared_and_unordered_locations();
    void location_past_the_end_is_refused();
};

void TextBoxEntryTest::length_field_follows_the_texts()
{
    // Title of two characters, text of one: 8 + 3 + 2 - 1 = 12.
    const QByteArray bytes = hex("0100 FFFF 0200") + le16(12) + zt("ab") + zt("c");
    TextBoxEntry entry(game_data(), bytes, 0, 0, "Tutorial");
    QCOMPARE(strings(entry.get_text_list()), (QStringList{"ab", "c"}));
    QCOMPARE(entry.get_text_section().get_cursor_location_size(), 3);
    QCOMPARE(entry.update_data_hex(), bytes);

    entry.get_text_list()[0]->set_str("abd");
    // One more title character raises the length to 13.
    QCOMPARE(entry.update_data_hex(), hex("0100 FFFF 0200") + le16(13) + zt("abd") + zt("c"));
}

void TextBoxEntryTest::entry_without_terminator_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // There are no zero bytes at all, so the title never ends.
    QTest::newRow("no zero byte") << hex("0000 0000 0000") + le16(10) + enc("abc");
    // The title ends but the text does not.
    QTest::newRow("text not terminated") << hex("0000 0000 0000") + le16(10) + zt("ab") + enc("c");
    // Only 4 bytes, short of the 8-byte head.
    QTest::newRow("shorter than the head") << hex("0000 0000");
}

void TextBoxEntryTest::entry_without_terminator()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ValueError, TextBoxEntry(game_data(), bytes, 3, 40, "Tutorial"));
}

void TextBoxEntryTest::empty_title_keeps_its_terminator()
{
    // Without the title's terminator the text would be read back as the title.
    const QByteArray bytes = hex("0000 0000 0000") + le16(8 + 1 + 3 - 1) + QByteArray(1, '\0') + zt("ab");
    TextBoxEntry entry(game_data(), bytes, 0, 0);
    QCOMPARE(strings(entry.get_text_list()), (QStringList{"", "ab"}));
    QCOMPARE(entry.update_data_hex(), bytes);
}

void TextBoxEntryTest::section_round_trip_data()
{
    QTest::addColumn<bool>("aligned");
    QTest::addColumn<int>("padding");
    QTest::newRow("back to back") << false << 0;
    // Entries start on multiples of 4, and 60 zero bytes follow the section.
    QTest::newRow("aligned to 4, padded section") << true << 60;
}

void TextBoxEntryTest::section_round_trip()
{
    QFETCH(bool, aligned);
    QFETCH(int, padding);
    const QList<TextBox> boxes{{0, 0xFFFF, 1, enc("Junction"), enc("Junction{Squall}")},
                               {1, 0, 0xFFFF, enc("GF"), enc("Guardian")},
                               {2, 1, 0xFFFF, enc("Draw"), enc("xyz")}};
    const TextBoxSection built = textbox_section(boxes, aligned);
    SectionTextBoxEntry section(game_data(), built.bytes + QByteArray(padding, '\0'), 75, 0, "Tutorial 0");
    // The entries exist only once init_section has split the bytes at these starts.
    section.init_section(built.starts);
    QCOMPARE(section.get_nb_entry_section(), 3);
    QCOMPARE(strings(section.get_text_list()),
             (QStringList{"Junction", "Junction{Squall}", "GF", "Guardian", "Draw", "xyz"}));
    // The section's own zero padding is the archive's to write.
    QCOMPARE(section.update_data_hex(), built.bytes);
    QCOMPARE(section.get_offset_map_list(), built.starts);

    section.get_text_list()[1]->set_str("Junctions{Squall}");
    // update_data_hex must run first; get_data_hex and get_offset_map_list then return what it
    // stored.
    section.update_data_hex();
    QList<TextBox> edited_boxes = boxes;
    edited_boxes[0].text = enc("Junctions{Squall}");
    const TextBoxSection edited = textbox_section(edited_boxes, aligned);
    QCOMPARE(section.get_data_hex(), edited.bytes);
    QCOMPARE(section.get_offset_map_list(), edited.starts);
}

void TextBoxEntryTest::section_cut_at_shared_and_unordered_locations()
{
    const TextBoxSection built = textbox_section({{0, 0, 0, enc("A"), enc("aa")}, {0, 0, 0, enc("B"), enc("bb")}});
    SectionTextBoxEntry section(game_data(), built.bytes, 0, 0);
    // Two pages share the second entry and the index is not in order: each keeps its own place.
    section.init_section({built.starts[1], 0, built.starts[1]});
    QCOMPARE(section.get_nb_entry_section(), 2);
    section.get_entry_section_by_id(0).get_text_list()[1]->set_str("aaa");
    section.update_data_hex();
    // The first entry grows by one byte, so both places that point at the second entry move by 1
    // while the 0 stays.
    QCOMPARE(section.get_offset_map_list(),
             (QList<qint64>{built.starts[1] + 1, 0, built.starts[1] + 1}));
}

void TextBoxEntryTest::location_past_the_end_is_refused()
{
    const TextBoxSection built = textbox_section({{0, 0, 0, enc("A"), enc("aa")}});
    SectionTextBoxEntry section(game_data(), built.bytes, 0, 0);
    // A location equal to the size starts no entry, and the refused call leaves the bytes
    // unchanged.
    QVERIFY_THROWS_EXCEPTION(ValueError, section.init_section({0, built.bytes.size()}));
    QCOMPARE(section.update_data_hex(), built.bytes);
}

QTEST_GUILESS_MAIN(TextBoxEntryTest)
#include "textboxentry_test.moc"

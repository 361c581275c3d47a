/*
 * Checks TextBoxManager, which links a SectionMapTextBox index to the tutorial text box sections.
 * Each index entry pairs a location with a section number. Adding a section splits it at the
 * locations that name it, so the map must be added first. update_map_offset then rewrites each
 * location after edits, while entries for sections that do not exist stay as read.
 */
#include "textboxmanager.h"

#include "mngrptestdata.h"
#include "outputcapture.h"
#include "quillaneerrors.h"

#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;

class TextBoxManagerTest : public QObject {
    Q_OBJECT

private slots:
    void index_entries_keep_their_place();
    void text_box_section_before_index_is_ignored();
    void index_count_past_its_bytes_is_refused();
};

void TextBoxManagerTest::index_entries_keep_their_place()
{
    const TextBoxSection zero = textbox_section({{0, 0, 0, enc("ab"), enc("c")}, {0, 0, 0, enc("d"), enc("e")}});
    const TextBoxSection one = textbox_section({{0, 0, 0, enc("f"), enc("g")}});
    // Index entries interleaved by section, and one for a section that does not exist (7).
    const QByteArray index = textbox_index({{zero.starts[0], 0}, {one.starts[0], 1}, {99, 7}, {zero.starts[1], 0}});
    // The eight trailing zero bytes are kept through the rewrite.
    SectionMapTextBox map(game_data(), index + QByteArray(8, '\0'), 74, 0, "Index");
    SectionTextBoxEntry section_zero(game_data(), zero.bytes, 75, 0, "Tutorial 0");
    SectionTextBoxEntry section_one(game_data(), one.bytes, 76, 0, "Tutorial 1");
    TextBoxManager manager;
    // The map has to be added before any section; the next test shows what happens otherwise.
    manager.add_map_section(&map);
    manager.add_string_entry(&section_zero);
    manager.add_string_entry(&section_one);
    // Section 0 is split at the two locations that name it, and section 1 at its one.
    QCOMPARE(section_zero.get_nb_entry_section(), 2);
    QCOMPARE(section_one.get_nb_entry_section(), 1);

    manager.update_map_offset();
    // With no edits the index is rewritten unchanged.
    QCOMPARE(map.update_data_hex(), index + QByteArray(8, '\0'));

    // The title one character longer (entry length 12 -> 13) moves the next entry of section 0 by 1.
    section_zero.get_text_list()[0]->set_str("abx");
    manager.update_map_offset();
    QCOMPARE(section_zero.get_entry_section_by_id(0).get_data_hex().mid(6, 2), le16(13));
    QCOMPARE(map.update_data_hex(),
             textbox_index({{0, 0}, {0, 1}, {99, 7}, {zero.starts[1] + 1, 0}}) + QByteArray(8, '\0'));
}

void TextBoxManagerTest::text_box_section_before_index_is_ignored()
{
    const TextBoxSection zero = textbox_section({{0, 0, 0, enc("ab"), enc("c")}});
    SectionTextBoxEntry section(game_data(), zero.bytes, 75, 0);
    TextBoxManager manager;
    OutputCapture capture;
    manager.add_string_entry(&section);
    // With no map the section is only reported, not split, and not kept.
    QVERIFY(capture.text().contains("First add a map before adding string entry"));
    QCOMPARE(section.get_nb_entry_section(), 0);
    QVERIFY(manager.get_string_entry_list().isEmpty());
}

void TextBoxManagerTest::index_count_past_its_bytes_is_refused()
{
    // The count of 5 is followed by only four bytes.
    QVERIFY_THROWS_EXCEPTION(ValueError, SectionMapTextBox(game_data(), le32(5) + le16(0) + le16(0), 0, 0));
    // Three bytes are not enough even for the 4-byte count.
    QVERIFY_THROWS_EXCEPTION(ValueError, SectionMapTextBox(game_data(), QByteArray(3, '\0'), 0, 0));
}

QTEST_GUILESS_MAIN(TextBoxManagerTest)
#include "textboxmanager_test.moc"

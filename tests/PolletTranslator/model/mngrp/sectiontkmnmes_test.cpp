/*
 * Checks SectionTkmnmes, a table of offsets to groups, each group laid out like a string section
 * with its own count, offsets and texts. The table reads one more slot than the count it stores,
 * and an offset of 0 marks an empty slot. Text sections are numbered over the groups that exist,
 * while each keeps the id of its slot. An edit in one group moves the offsets of the later groups.
 * A table holding exactly the stored count of slots is also read, and broken tables are refused.
 */
#include "sectiontkmnmes.h"

#include "mngrptestdata.h"
#include "quillaneerrors.h"

#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;

class SectionTkmnmesTest : public QObject {
    Q_OBJECT

private slots:
    void stored_count_plus_one_slots();
    void edit_moves_later_groups();
    void table_without_the_extra_slot();
    void bad_bytes_data();
    void bad_bytes();
};

void SectionTkmnmesTest::stored_count_plus_one_slots()
{
    // Stored count 2: three slots; the middle one is empty and stays 0.
    const QByteArray first = string_section({zt("Item"), zt("Magic")});
    const QByteArray third = string_section({zt("GF")});
    const QByteArray bytes = tkmnmes_section({first, std::nullopt, third});
    // Three slots are stored as a count of 2.
    QCOMPARE(bytes.left(2), le16(2));
    SectionTkmnmes section(game_data(), bytes, 1, 0x800, "tkmnmes1");
    QCOMPARE(section.get_type(), SectionType::TKMNMES);
    QCOMPARE(section.get_nb_slot(), 3);
    QCOMPARE(section.get_nb_text_section(), 2);
    // The header is 2 + 3 × 2 = 8 bytes, so the first group starts at 8 and the third follows
    // straight after the first.
    QCOMPARE(section.get_offset_section().get_all_offset(), (QList<qint64>{8, 0, qint64(8 + first.size())}));
    // Index 1 is the second group that exists, and it sits in slot 2; its name carries that slot
    // number.
    QCOMPARE(section.get_text_section_by_id(1).get_id(), 2);
    QCOMPARE(section.get_text_section_by_id(1).get_name(), QStringLiteral("tkmnmes1 - subsection n°2"));
    QCOMPARE(strings(section.get_text_list()), (QStringList{"Item", "Magic", "GF"}));
    QVERIFY(section);
    QCOMPARE(section.update_data_hex(), bytes);
    // Only two groups exist, so index 2 is out of range even though there are three slots.
    QVERIFY_THROWS_EXCEPTION(IndexError, section.get_text_section_by_id(2));
}

void SectionTkmnmesTest::edit_moves_later_groups()
{
    const QByteArray bytes = tkmnmes_section({string_section({zt("Item")}), std::nullopt, string_section({zt("GF")})});
    SectionTkmnmes section(game_data(), bytes, 0, 0, "tkmnmes1");
    section.get_text_list()[0]->set_str("Items");
    // The first group grows by one byte, so the third group's offset moves by one as well.
    QCOMPARE(section.update_data_hex(),
             tkmnmes_section({string_section({zt("Items")}), std::nullopt, string_section({zt("GF")})}));
}

void SectionTkmnmesTest::table_without_the_extra_slot()
{
    // UNCONFIRMED layout: a table of exactly the stored count of slots. The would-be extra slot lies in
    // the first group, so it is not read, and the table keeps its width.
    const QByteArray bytes = tkmnmes_section({string_section({zt("Item")}), string_section({zt("GF")})}, 2);
    SectionTkmnmes section(game_data(), bytes);
    QCOMPARE(section.get_nb_slot(), 2);
    QCOMPARE(strings(section.get_text_list()), (QStringList{"Item", "GF"}));
    QCOMPARE(section.update_data_hex(), bytes);
}

void SectionTkmnmesTest::bad_bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("count runs past the bytes") << le16(30) + le16(0);
    // A single slot points to offset 40, past the end.
    QTest::newRow("slot past the end") << le16(0) + le16(40) + string_section({zt("a")});
    // The second slot's group starts before the first slot's group.
    QTest::newRow("groups out of order") << le16(1) + le16(12) + le16(6) + QByteArray(12, '\0');
    // One slot at offset 4, but the group there declares 50 offsets that run past the bytes.
    QTest::newRow("broken group") << le16(0) + le16(4) + le16(50) + le16(6);
}

void SectionTkmnmesTest::bad_bytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY_THROWS_EXCEPTION(ValueError, SectionTkmnmes(game_data(), bytes, 0, 0, "tkmnmes1"));
}

QTEST_GUILESS_MAIN(SectionTkmnmesTest)
#include "sectiontkmnmes_test.moc"

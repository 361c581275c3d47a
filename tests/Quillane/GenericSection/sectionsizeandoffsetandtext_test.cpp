/*
 * Checks SectionSizeAndOffsetAndText, where a two-byte count opens the section and each offset
 * counts from that count field, so the first text sits after the count and the table. The tests
 * cover parsing, a rebuild after an edit, and a zero entry that must keep its slot in the table.
 */
#include "sectionfixture.h"
#include "sectionsizeandoffsetandtext.h"

#include <QtTest>

using namespace sectionfixture;

class SectionSizeAndOffsetAndTextTest : public QObject {
    Q_OBJECT

private slots:
    void offsets_count_from_the_count_field();
    void edit_keeps_the_count_and_moves_the_offsets();
    void zero_entry_keeps_its_place();
};

void SectionSizeAndOffsetAndTextTest::offsets_count_from_the_count_field()
{
    // Count 3, offsets 8, 12 and 20 from the count field: texts at block positions 0, 4 and 12.
    const QByteArray bytes = le16(3) + table({8, 12, 20}) + zt("abc") + zt("defghij") + zt("k");
    SectionSizeAndOffsetAndText section(game_data(), bytes, 5, 0, "Magic");
    QCOMPARE(section.get_type(), SectionType::SIZE_AND_OFFSET_AND_TEXT);
    // The count is read from the bytes, since no offset count is passed to this constructor.
    QCOMPARE(section.get_nb_offset(), 3);
    QVERIFY(section);
    const FF8TextList& texts = section.get_text_list();
    QCOMPARE(int(texts.size()), 3);
    QCOMPARE(texts[0]->get_str(), QStringLiteral("abc"));
    QCOMPARE(texts[1]->get_str(), QStringLiteral("defghij"));
    QCOMPARE(texts[2]->get_str(), QStringLiteral("k"));
    // Own offsets are relative to the text block, which starts at 8: 12 − 8 = 4 and 20 − 8 = 12.
    QCOMPARE(texts[1]->get_own_offset(), 4);
    QCOMPARE(texts[2]->get_own_offset(), 12);
    QCOMPARE(section.update_data_hex(), bytes);
    QCOMPARE(section.get_offset_section().get_all_offset(), (QList<qint64>{8, 12, 20}));
}

void SectionSizeAndOffsetAndTextTest::edit_keeps_the_count_and_moves_the_offsets()
{
    const QList<QByteArray> pieces{zt("Fire"), zt("Blizzard"), zt("Thunder")};
    SectionSizeAndOffsetAndText section(game_data(), le16(3) + lay_out(pieces, 3, {}, 2).bytes, 0, 0, "Magic");
    // Changing "Blizzard" to "Ice" shortens text 1 by 5 bytes, so only the offset of "Thunder"
    // moves, and the count stays 3.
    section.get_text_list()[1]->set_str("Ice");
    QCOMPARE(section.update_data_hex(), le16(3) + lay_out({zt("Fire"), zt("Ice"), zt("Thunder")}, 3, {}, 2).bytes);
}

void SectionSizeAndOffsetAndTextTest::zero_entry_keeps_its_place()
{
    // The count says 3 entries: the table must still hold 3 after a rebuild, or every offset and the
    // count would disagree with the bytes.
    const QByteArray bytes = le16(3) + lay_out({zt("ab"), zt("cd")}, 3, {1}, 2).bytes;
    SectionSizeAndOffsetAndText section(game_data(), bytes, 0, 0, "Magic");
    // The zero entry yields no text: there are two texts for a count of 3.
    QCOMPARE(int(section.get_text_list().size()), 2);
    QCOMPARE(section.update_data_hex(), bytes);
}

QTEST_GUILESS_MAIN(SectionSizeAndOffsetAndTextTest)
#include "sectionsizeandoffsetandtext_test.moc"

/*
 * Checks SectionOffsetAndText, which splits a table of two-byte offsets and the texts they point
 * at into an offset section and a text section that point at each other, then rebuilds the bytes
 * from them with update_data_hex. Rows cover the three ways offsets are counted (from the table
 * start, after a preceding count, from the text block), zero and FF FF entries, filler after a
 * terminator, and empty input. Edited sections must rebuild to what the fixture's lay_out
 * produces. A rebuild that throws must leave data, size, offsets and texts as they were.
 */
#include "sectionfixture.h"
#include "sectionoffsetandtext.h"

#include <QtTest>

using namespace sectionfixture;

namespace {
// Gathers each text's string in list order, so a whole section compares against one QStringList
// and a lost or extra entry shows up.
QStringList texts_of(const SectionOffsetAndText& section)
{
    QStringList out;
    for (const auto& text : section.get_text_list())
        out.append(text->get_str());
    return out;
}

// Shared by the rows that differ only in how offsets are counted, so any change in the rebuilt
// bytes comes from that counting.
const QList<QByteArray> NAMES{zt("Squall"), zt("Zell"), zt("Quistis")};
} // namespace

class SectionOffsetAndTextTest : public QObject {
    Q_OBJECT

private slots:
    void unedited_rebuild_gives_the_same_bytes_data();
    void unedited_rebuild_gives_the_same_bytes();
    void edit_recomputes_every_offset_data();
    void edit_recomputes_every_offset();
    void filler_is_dropped_and_later_offsets_move_up();
    void entry_without_text();
    void overflowing_offset_leaves_the_section_unchanged();
    void offset_before_the_text_block_is_refused();
    void empty_bytes();
};

// Each row holds the bytes, the layout arguments the constructor takes after the name and the 2,
// and the texts the bytes must read as.
void SectionOffsetAndTextTest::unedited_rebuild_gives_the_same_bytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("nb_offset");
    QTest::addColumn<bool>("ignore_empty_offset");
    QTest::addColumn<int>("nb_byte_shift");
    QTest::addColumn<bool>("start_0");
    QTest::addColumn<QStringList>("texts");

    const QStringList names{"Squall", "Zell", "Quistis"};
    QTest::newRow("offsets from the table start") << lay_out(NAMES, 3).bytes << 3 << true << 0 << false << names;
    QTest::newRow("offsets from a preceding count") << lay_out(NAMES, 3, {}, 2).bytes << 3 << true << 2 << false << names;
    QTest::newRow("offsets from the text block") << lay_out(NAMES, 3, {}, 0, true).bytes << 3 << true << 0 << true << names;
    // The {1} gives the middle of three entries a zero offset; whether zero entries are skipped or
    // kept, two texts come out and the rebuild still matches the input.
    QTest::newRow("zero entry skipped") << lay_out({zt("ab"), zt("cd")}, 3, {1}).bytes << 3 << true << 0 << false
                                        << QStringList{"ab", "cd"};
    QTest::newRow("zero entry kept") << lay_out({zt("ab"), zt("cd")}, 3, {1}).bytes << 3 << false << 0 << false
                                     << QStringList{"ab", "cd"};
    // An empty piece, without even a terminator, still reads as an empty text between its
    // neighbours.
    QTest::newRow("empty text between two") << lay_out({zt("a"), QByteArray(), zt("b")}, 3).bytes << 3 << true << 0
                                            << false << QStringList{"a", "", "b"};
    QTest::newRow("one text") << lay_out({zt("Boko")}, 1).bytes << 1 << true << 0 << false << QStringList{"Boko"};
}

void SectionOffsetAndTextTest::unedited_rebuild_gives_the_same_bytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, nb_offset);
    QFETCH(bool, ignore_empty_offset);
    QFETCH(int, nb_byte_shift);
    QFETCH(bool, start_0);
    QFETCH(QStringList, texts);
    SectionOffsetAndText section(game_data(), bytes, 1, 0, "Names", 2, nb_offset, ignore_empty_offset, nb_byte_shift,
                                 start_0);
    QCOMPARE(section.get_type(), SectionType::OFFSET_AND_TEXT);
    QCOMPARE(texts_of(section), texts);
    QVERIFY(section);
    // The two subsections must be linked both ways, and the offset one is named after the parent:
    // "Names" gives "Offset of Names".
    QCOMPARE(section.get_text_section().get_section_data_linked(), &section.get_offset_section());
    QCOMPARE(section.get_offset_section().get_section_text_linked(), &section.get_text_section());
    QCOMPARE(section.get_offset_section().get_name(), QStringLiteral("Offset of Names"));
    // Without edits the rebuild returns the input unchanged, and get_size follows the rebuilt
    // length.
    QCOMPARE(section.update_data_hex(), bytes);
    QCOMPARE(section.get_size(), bytes.size());
}

void SectionOffsetAndTextTest::edit_recomputes_every_offset_data()
{
    QTest::addColumn<int>("nb_byte_shift");
    QTest::addColumn<bool>("start_0");
    QTest::newRow("from the table start") << 0 << false;
    QTest::newRow("from a preceding count") << 2 << false;
    QTest::newRow("from the text block") << 0 << true;
}

void SectionOffsetAndTextTest::edit_recomputes_every_offset()
{
    QFETCH(int, nb_byte_shift);
    QFETCH(bool, start_0);
    SectionOffsetAndText section(game_data(), lay_out(NAMES, 3, {}, nb_byte_shift, start_0).bytes, 0, 0, "Names", 2, 3,
                                 true, nb_byte_shift, start_0);
    // Lengthening text 0 moves every later offset; emptying text 2 leaves it as a lone terminator,
    // which is why the expected third piece is one zero byte.
    section.get_text_list()[0]->set_str("Squall Leonhart");
    section.get_text_list()[2]->set_str("");
    const OffsetTextBlock expected =
        lay_out({zt("Squall Leonhart"), zt("Zell"), QByteArray(1, '\0')}, 3, {}, nb_byte_shift, start_0);
    // The expected block is laid out fresh in the same counting mode, so both the bytes and the
    // stored offsets must agree with it.
    QCOMPARE(section.update_data_hex(), expected.bytes);
    QCOMPARE(section.get_offset_section().get_all_offset(), expected.offsets);

    // The rebuilt bytes read back as the edited texts.
    SectionOffsetAndText reread(game_data(), section.get_data_hex(), 0, 0, "Names", 2, 3, true, nb_byte_shift, start_0);
    QCOMPARE(texts_of(reread), (QStringList{"Squall Leonhart", "Zell", ""}));
}

void SectionOffsetAndTextTest::filler_is_dropped_and_later_offsets_move_up()
{
    // Text 0 ends with three zero bytes of filler after its terminator.
    const OffsetTextBlock padded = lay_out({zt("hello") + QByteArray(3, '\0'), zt("abc"), zt("de")}, 3);
    SectionOffsetAndText section(game_data(), padded.bytes, 0, 0, "Help", 2, 3);
    // The text stops at its first terminator: five letters plus one zero give 6, and the filler is
    // not part of it.
    QCOMPARE(section.get_text_list()[0]->get_size(), 6);
    const OffsetTextBlock tight = lay_out({zt("hello"), zt("abc"), zt("de")}, 3);
    // The rebuild drops the filler, so offset 0 stays while offsets 1 and 2 each move up by its 3
    // bytes.
    QCOMPARE(section.update_data_hex(), tight.bytes);
    const QList<qint64> offsets = section.get_offset_section().get_all_offset();
    QCOMPARE(offsets[0], padded.offsets[0]);
    QCOMPARE(offsets[1], padded.offsets[1] - 3);
    QCOMPARE(offsets[2], padded.offsets[2] - 3);
}

void SectionOffsetAndTextTest::entry_without_text()
{
    // FF FF neither places the text block nor swallows the texts around it; rebuilt, it takes the
    // offset of the following text like any entry with an empty text.
    const QByteArray bytes = table({0xFFFF, 8, 0xFFFF, 11}) + zt("ab") + zt("cd");
    SectionOffsetAndText section(game_data(), bytes, 0, 0, "Names", 2, 4);
    QCOMPARE(texts_of(section), (QStringList{"", "ab", "", "cd"}));
    // The text section holds only the two texts; the FF FF entries add no bytes.
    QCOMPARE(section.get_text_section().get_data_hex(), zt("ab") + zt("cd"));
    // Entry 0 takes 8 from "ab" and entry 2 takes 11 from "cd", the offsets of the texts that
    // follow them.
    QCOMPARE(section.update_data_hex(), table({8, 8, 11, 11}) + zt("ab") + zt("cd"));

    // After the last text there is no offset to take: pointing past the texts, the entry would read
    // whatever follows them as its text.
    const QByteArray trailing = table({4, 0xFFFF}) + zt("ab");
    SectionOffsetAndText last(game_data(), trailing, 0, 0, "Names", 2, 2);
    // The trailing FF FF stays FF FF in the rebuilt bytes.
    QCOMPARE(last.update_data_hex(), trailing);
    // A text followed only by entries without text is the last one: it ends at its terminator.
    const QByteArray before_none = table({4, 0xFFFF}) + zt("ab") + QByteArray("\x41\0", 2);
    SectionOffsetAndText before(game_data(), before_none, 0, 0, "Names", 2, 2);
    // The "A" byte after the terminator of "ab" goes into no text; the FF FF entry reads as empty.
    QCOMPARE(texts_of(before), (QStringList{"ab", ""}));
    const QByteArray none = table({0xFFFF, 0xFFFF});
    SectionOffsetAndText empty(game_data(), none, 0, 0, "Names", 2, 2);
    // With no text at all, the table comes back unchanged.
    QCOMPARE(empty.update_data_hex(), none);
}

void SectionOffsetAndTextTest::overflowing_offset_leaves_the_section_unchanged()
{
    const OffsetTextBlock block = lay_out(NAMES, 3);
    SectionOffsetAndText section(game_data(), block.bytes, 0, 0, "Names", 2, 3);
    // If each letter takes one byte, text 2 would now start at 6 + 40001 + 30001 = 70008, past
    // what a two-byte offset holds, so the rebuild throws.
    section.get_text_list()[0]->set_str(QString(40000, 'a'));
    section.get_text_list()[1]->set_str(QString(30000, 'b'));
    QVERIFY_THROWS_EXCEPTION(ValueError, section.update_data_hex());
    // After the throw, the stored data, size, offsets and text bytes are all those of the original
    // block.
    QCOMPARE(section.get_data_hex(), block.bytes);
    QCOMPARE(section.get_size(), block.bytes.size());
    QCOMPARE(section.get_offset_section().get_all_offset(), block.offsets);
    // The text section starts after the three two-byte offsets, at byte 6.
    QCOMPARE(section.get_text_section().get_data_hex(), block.bytes.mid(6));

    // Shortened again, the same section rebuilds.
    section.get_text_list()[1]->set_str("Zell");
    // With text 1 back at "Zell", text 2 starts at 6 + 40001 + 5, within range, and the same
    // object rebuilds.
    QCOMPARE(section.update_data_hex(), lay_out({zt(QString(40000, 'a')), zt("Zell"), zt("Quistis")}, 3).bytes);
}

void SectionOffsetAndTextTest::offset_before_the_text_block_is_refused()
{
    // Entry 0 points at 10 and entry 1 at 6, below entry 0; the constructor throws ValueError
    // rather than building a section.
    const QByteArray bytes = table({10, 6}) + zt("ab") + QByteArray(1, '\0') + zt("cd");
    QVERIFY_THROWS_EXCEPTION(ValueError, SectionOffsetAndText(game_data(), bytes, 0, 0, "Names", 2, 2));
}

void SectionOffsetAndTextTest::empty_bytes()
{
    // Empty input gives a section that tests false, has no texts and rebuilds to nothing.
    SectionOffsetAndText section(game_data(), QByteArray(), 0, 0, "Empty");
    QVERIFY(!section);
    QVERIFY(section.get_text_list().empty());
    QVERIFY(section.update_data_hex().isEmpty());

    // A table whose entries are all 0 has no texts: it is not a usable section either.
    SectionOffsetAndText zeros(game_data(), table({0, 0}), 0, 0, "Zeros", 2, 2, false);
    QVERIFY(!zeros);
    // Though unusable, the section still rebuilds to its table of zeros.
    QCOMPARE(zeros.update_data_hex(), table({0, 0}));
}

QTEST_GUILESS_MAIN(SectionOffsetAndTextTest)
#include "sectionoffsetandtext_test.moc"

/*
 * Tests reading and rewriting the menu-group archive, a data file cut into sections by a header of
 * 8-byte seek/size entries. Each test builds both files with the fixture's build_archive. It
 * parses the header with Mngrphd and hands its entry list to Mngrp, which exposes one section per
 * entry. Writing back goes in a fixed order: the data file is written first, then the header is
 * refreshed from the section list, then the header is written. The tests cover byte-exact round
 * trips, ids around invalid slots, growth that pushes later sections to the next 2048 boundary,
 * refused layouts, and splitting driven by the JSON section table alone.
 */
#include "mngrp.h"

#include "mngrpfixture.h"
#include "mngrphd.h"
#include "quillaneerrors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

using namespace testsupport::mngrp;

// Registers the fixture's section description with the meta-type system so a list of them can be a
// QTest data column.
Q_DECLARE_METATYPE(ArchiveSection)

namespace {

// Builds deterministic filler whose bytes are always in 1..251 and never zero, so zero padding
// stays distinguishable from data. For example, seed 1 gives 0x02, 0x0F, 0x1C, and so on.
QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 13 + seed) % 251 + 1);
    return out;
}

} // namespace

class MngrpTest : public QObject {
    Q_OBJECT

private slots:
    void raw_archive_round_trip_data();
    void raw_archive_round_trip();
    void sections_and_ids();
    void growth_moves_later_sections();
    void bad_layout_data();
    void bad_layout();
    void unknown_section_id_is_refused();
    void split_without_table_of_contents();

private:
    // Shared by all slots; split_without_table_of_contents writes mngrp_data_json into it, and
    // that value stays for the rest of the object's life.
    GameData m_game_data;

    // Rebuilds both files as the menu-group writer does.
    Archive rebuild(const Archive& archive)
    {
        Mngrphd header(m_game_data, archive.mngrphd);
        Mngrp mngrp(m_game_data, archive.mngrp, header.get_entry_list());
        Archive out;
        out.mngrp = mngrp.update_data_hex();
        // The header is refreshed only after the data file is rebuilt, so it records the offsets
        // and sizes of the sections as written.
        header.update_from_section_list(mngrp.get_section_list());
        out.mngrphd = header.update_data_hex();
        return out;
    }
};

void MngrpTest::raw_archive_round_trip_data()
{
    QTest::addColumn<QList<ArchiveSection>>("sections");
    // The sizes are not multiples of 0x800, and the invalid slots carry different stored values. A
    // round trip must bring back the padding and every raw header value byte for byte.
    QTest::newRow("padded sizes, invalid slots between")
        << QList<ArchiveSection>{{pattern(0x800, 1)}, {{}, true}, {pattern(0x1234, 2)}, {{}, true, 0xFFFFFF}, {pattern(3, 3)}, {{}, true, 0}};
    // These rows store bare data lengths such as 100 in the header rather than padded ones, and
    // rebuilding must keep them bare.
    QTest::newRow("bare lengths stored") << QList<ArchiveSection>{{pattern(100, 1), false, 0, true},
                                                                  {pattern(0x900, 2), false, 0, true}};
}

void MngrpTest::raw_archive_round_trip()
{
    QFETCH(QList<ArchiveSection>, sections);
    const Archive archive = build_archive(sections);
    const Archive out = rebuild(archive);
    QCOMPARE(out.mngrp, archive.mngrp);
    QCOMPARE(out.mngrphd, archive.mngrphd);
}

void MngrpTest::sections_and_ids()
{
    const Archive archive = build_archive({{pattern(0x800, 1)}, {{}, true}, {pattern(0x900, 2)}});
    Mngrphd header(m_game_data, archive.mngrphd);
    Mngrp mngrp(m_game_data, archive.mngrp, header.get_entry_list());
    const auto& sections = mngrp.get_section_list();
    QCOMPARE(int(sections.size()), 3);
    QCOMPARE(sections[0]->get_id(), 0);
    // The invalid slot still gets a section, with id -1 and size 0, and the valid sections are
    // numbered 0, 1 without counting it.
    QCOMPARE(sections[1]->get_id(), -1);
    QCOMPARE(sections[1]->get_size(), 0);
    QCOMPARE(sections[2]->get_id(), 1);
    QCOMPARE(sections[2]->get_own_offset(), 0x800);
    // A section's bytes include its padding: 0x900 bytes of data round up to 0x1000, two 2048-byte
    // blocks.
    QCOMPARE(sections[2]->get_data_hex(), archive.mngrp.mid(0x800, 0x1000));
}

void MngrpTest::growth_moves_later_sections()
{
    const Archive archive = build_archive({{pattern(0x800, 1)}, {{}, true}, {pattern(0x800, 2)}, {pattern(10, 3)}});
    Mngrphd header(m_game_data, archive.mngrphd);
    Mngrp mngrp(m_game_data, archive.mngrp, header.get_entry_list());
    // Section id 0 is replaced by one byte more than a block: 0x801 instead of 0x800.
    auto grown = std::make_unique<Section>(m_game_data, pattern(0x801, 1), 0, 0);
    mngrp.set_section_by_id(0, std::move(grown));
    // Later sections move as soon as the section is set, to the unpadded end 0x801; padding to
    // 2048 happens only when the file is written.
    QCOMPARE(mngrp.get_section_list()[2]->get_own_offset(), 0x801);

    const QByteArray out = mngrp.update_data_hex();
    header.update_from_section_list(mngrp.get_section_list());
    header.update_data_hex();
    // 0x801 bytes pad to 0x1000, one block more than the old 0x800, so everything after it shifts
    // by 0x800.
    QCOMPARE(out.size(), archive.mngrp.size() + 0x800);
    QCOMPARE(out.left(0x801), pattern(0x801, 1));
    QCOMPARE(out.mid(0x801, 0x7FF), QByteArray(0x7FF, '\0'));
    QCOMPARE(out.mid(0x1000), archive.mngrp.mid(0x800));
    const QList<MngrphdEntry>& entries = header.get_entry_list();
    QCOMPARE(entries[0].size, qint64(0x1000));
    QCOMPARE(entries[1].invalid_value, true);
    QCOMPARE(entries[2].seek, qint64(0x1000));
    QCOMPARE(entries[3].seek, qint64(0x1800));
    // Past the first two 8-byte entries, the raw header stores each seek as offset + 1 (0x1000 is
    // written as 0x1001) and each padded size as 0x800.
    QCOMPARE(header.get_data_hex().mid(16), le32(0x1001) + le32(0x800) + le32(0x1801) + le32(0x800));
}

void MngrpTest::bad_layout_data()
{
    QTest::addColumn<QByteArray>("mngrp");
    QTest::addColumn<QByteArray>("mngrphd");
    const QByteArray two = pattern(0x1000, 1);
    // Stored seeks are offset + 1. Here the second entry starts at 0x800 with size 0x1000, so it
    // ends at 0x1800, past the 0x1000-byte file.
    QTest::newRow("entry past the end") << two << le32(1) + le32(0x800) + le32(0x801) + le32(0x1000);
    QTest::newRow("first section not at 0") << two << le32(0x801) + le32(0x800);
    QTest::newRow("sections out of order") << two << le32(0x801) + le32(0x800) + le32(1) + le32(0x800);
    QTest::newRow("overlapping sections") << two << le32(1) + le32(0x1000) + le32(0x801) + le32(0x800);
    // The second entry starts at 0x100, which is not a multiple of 2048.
    QTest::newRow("start not on 2048") << two << le32(1) + le32(0x100) + le32(0x101) + le32(0x100);
    // The first section is 0x100 bytes, but the bytes from 0x100 up to 0x800 are non-zero filler
    // rather than zero padding.
    QTest::newRow("data in the padding") << two << le32(1) + le32(0x100) + le32(0x801) + le32(0x800);
}

void MngrpTest::bad_layout()
{
    QFETCH(QByteArray, mngrp);
    QFETCH(QByteArray, mngrphd);
    Mngrphd header(m_game_data, mngrphd);
    // The header itself parses; only building the section list from it must throw.
    QVERIFY_THROWS_EXCEPTION(ValueError, Mngrp(m_game_data, mngrp, header.get_entry_list()));
}

void MngrpTest::unknown_section_id_is_refused()
{
    const Archive archive = build_archive({{pattern(0x800, 1)}});
    Mngrphd header(m_game_data, archive.mngrphd);
    Mngrp mngrp(m_game_data, archive.mngrp, header.get_entry_list());
    // An id that names no section throws IndexError and leaves the existing section in place.
    QVERIFY_THROWS_EXCEPTION(IndexError, mngrp.set_section_by_id(7, std::make_unique<Section>(m_game_data, "x", 7, 0)));
    QCOMPARE(mngrp.get_section_list()[0]->get_data_hex(), pattern(0x800, 1));
}

void MngrpTest::split_without_table_of_contents()
{
    // Without a header entry list, the cut points come from the section offsets in this JSON. Each
    // section runs to the next offset, or to the end of the data for the last one.
    m_game_data.mngrp_data_json = QJsonObject{
        {"sections", QJsonArray{QJsonObject{{"section_name", "first"}, {"section_offset", 0}},
                                QJsonObject{{"section_name", "second"}, {"section_offset", 0x10}}}}};
    const QByteArray bytes = pattern(0x18, 4);
    Mngrp mngrp(m_game_data, bytes);
    const auto& sections = mngrp.get_section_list();
    QCOMPARE(int(sections.size()), 2);
    QCOMPARE(sections[0]->get_data_hex(), bytes.left(0x10));
    QCOMPARE(sections[1]->get_name(), QStringLiteral("second"));
    QCOMPARE(sections[1]->get_own_offset(), 0x10);
    QCOMPARE(sections[1]->get_data_hex(), bytes.mid(0x10));
    // A file split this way can be read, but writing it back is refused with ValueError.
    QVERIFY_THROWS_EXCEPTION(ValueError, mngrp.update_data_hex());
}

QTEST_GUILESS_MAIN(MngrpTest)
#include "mngrp_test.moc"

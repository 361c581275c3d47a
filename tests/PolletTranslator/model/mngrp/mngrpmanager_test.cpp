/*
 * Exercises MngrpManager on archives from mngrptestdata: load_data takes header and archive bytes,
 * load_file reads them from disk, and build_files or save_file write them back. After a load,
 * sections are reached by id through mngrp() and cast to their typed classes, while the text box
 * and refining managers expose what the load found. The tests check a byte-for-byte round trip and
 * that edits of each section kind survive a save and reload, even when a section grows and later
 * ones move. Invalid layouts, failed loads and failed saves must leave the loaded model and the
 * files as they were.
 */
#include "mngrpmanager.h"

#include "mngrptestdata.h"
#include "quillaneerrors.h"
#include "sectionmaptextbox.h"
#include "sectionstring.h"
#include "sectiontextboxentry.h"
#include "sectiontkmnmes.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace mngrptest;
using namespace testsupport::mngrp;
using testsupport::read_file;
using testsupport::write_file;

// Registers ArchiveSection so lists of it can be QTest data columns.
Q_DECLARE_METATYPE(ArchiveSection)

namespace {

Section* first_of_type(Mngrp& mngrp, SectionType type)
{
    for (const auto& section : mngrp.get_section_list())
        if (section->get_type() == type)
            return section.get();
    return nullptr;
}

// Maps each short kind name to a SectionType and uses the name itself as the section name; for
// example {"bin", "msg"} describes an M00BIN section followed by an M00MSG one.
QJsonObject described(std::initializer_list<const char*> kinds)
{
    static const QHash<QString, SectionType> types{
        {"string", SectionType::MNGRP_STRING}, {"data", SectionType::DATA}, {"index", SectionType::MNGRP_MAP_COMPLEX_STRING}, {"box", SectionType::MNGRP_TEXTBOX}, {"bin", SectionType::MNGRP_M00BIN}, {"msg", SectionType::MNGRP_M00MSG}};
    QJsonArray sections;
    for (const char* kind : kinds)
        sections.append(QJsonObject{{"section_name", QString::fromLatin1(kind)},
                                    {"data_type", int(types.value(QString::fromLatin1(kind)))}});
    return QJsonObject{{"sections", sections}};
}

} // namespace

class MngrpManagerTest : public QObject {
    Q_OBJECT

private slots:
    void standard_archive_round_trip();
    void edits_in_every_kind_survive_saving();
    void ordering_rules_data();
    void ordering_rules();
    void failed_load_keeps_the_loaded_archive();
    void failed_save_writes_nothing();
    void same_file_twice_is_refused();
};

void MngrpManagerTest::standard_archive_round_trip()
{
    const Archive archive = standard_archive(game_data());
    MngrpManager manager(game_data());
    manager.load_data(archive.mngrphd, archive.mngrp);
    // The standard archive yields 6 text box string entries and 5 refining tables with 5 message
    // sections.
    QCOMPARE(manager.text_box_manager()->get_string_entry_list().size(), 6);
    QCOMPARE(manager.m00x_manager()->get_bin_list().size(), 5);
    QCOMPARE(manager.m00x_manager()->get_msg_list().size(), 5);
    Mngrp& mngrp = *manager.mngrp();
    // Section ids follow the standard archive: 0 is a tkmnmes section, 38 a string section, 74 a
    // map text box index, 111 refining messages and 3 raw data.
    QVERIFY(dynamic_cast<SectionTkmnmes*>(mngrp.get_section_by_id(0)));
    QVERIFY(dynamic_cast<SectionString*>(mngrp.get_section_by_id(38)));
    QVERIFY(dynamic_cast<SectionMapTextBox*>(mngrp.get_section_by_id(74)));
    QCOMPARE(mngrp.get_section_by_id(111)->get_type(), SectionType::MNGRP_M00MSG);
    QCOMPARE(mngrp.get_section_by_id(3)->get_type(), SectionType::DATA);

    const MngrpManager::Files files = manager.build_files();
    QCOMPARE(files.mngrp, archive.mngrp);
    QCOMPARE(files.mngrphd, archive.mngrphd);
    // A second save of the same model gives the same bytes again.
    QCOMPARE(manager.build_files().mngrp, archive.mngrp);
}

void MngrpManagerTest::edits_in_every_kind_survive_saving()
{
    QTemporaryDir dir;
    const QString mngrp_path = dir.filePath("mngrp.bin");
    const QString header_path = dir.filePath("mngrphd.bin");
    const Archive archive = standard_archive(game_data());
    QVERIFY(write_file(mngrp_path, archive.mngrp));
    QVERIFY(write_file(header_path, archive.mngrphd));

    MngrpManager manager(game_data());
    // load_file takes the header path first, while save_file below takes the archive path first.
    manager.load_file(header_path, mngrp_path);
    Mngrp& mngrp = *manager.mngrp();
    auto* tkmnmes = dynamic_cast<SectionTkmnmes*>(mngrp.get_section_by_id(0));
    tkmnmes->get_text_list()[0]->set_str("Tkmnmes edited");
    auto* box = dynamic_cast<SectionTextBoxEntry*>(mngrp.get_section_by_id(75));
    // Only the title at index 2 is lengthened; the box text at index 3 must read back unchanged
    // after the save.
    box->get_text_list()[2]->set_str("A much longer tutorial title than before");
    auto* messages = dynamic_cast<ListFF8Text*>(mngrp.get_section_by_id(111));
    messages->get_text_list()[1]->set_str("Refined!");
    auto* misc = dynamic_cast<SectionString*>(mngrp.get_section_by_id(38));
    // Enough text to push the section past 2048 bytes: every later section moves.
    misc->get_text_list()[0]->set_str(QString(2100, QLatin1Char('x')));
    manager.save_file(mngrp_path, header_path);

    MngrpManager reread(game_data());
    reread.load_file(header_path, mngrp_path);
    Mngrp& again = *reread.mngrp();
    QCOMPARE(dynamic_cast<SectionTkmnmes*>(again.get_section_by_id(0))->get_text_list()[0]->get_str(),
             QStringLiteral("Tkmnmes edited"));
    QCOMPARE(dynamic_cast<SectionTextBoxEntry*>(again.get_section_by_id(75))->get_text_list()[2]->get_str(),
             QStringLiteral("A much longer tutorial title than before"));
    QCOMPARE(dynamic_cast<SectionTextBoxEntry*>(again.get_section_by_id(75))->get_text_list()[3]->get_str(),
             box->get_text_list()[3]->get_str());
    QCOMPARE(dynamic_cast<ListFF8Text*>(again.get_section_by_id(111))->get_text_list()[1]->get_str(),
             QStringLiteral("Refined!"));
    QCOMPARE(dynamic_cast<ListFF8Text*>(again.get_section_by_id(111))->get_text_list()[2]->get_str(),
             messages->get_text_list()[2]->get_str());
    QCOMPARE(dynamic_cast<SectionString*>(again.get_section_by_id(38))->get_text_list()[0]->get_str().size(), 2100);
    // Rebuilding section 38 from the reread model gives the same bytes the edited section holds.
    QCOMPARE(again.get_section_by_id(38)->update_data_hex(), misc->get_data_hex());
    // Header entry 38 grows from one 2048-byte block to two: 2100 characters need more than 2048
    // bytes, so the size becomes 4096 and the archive grows by 2048.
    QCOMPARE(reread.mngrphd()->get_valid_entry_list()[38].size, qint64(4096));
    // Raw sections are untouched, only moved.
    QCOMPARE(again.get_section_by_id(100)->get_data_hex(), mngrp.get_section_by_id(100)->get_data_hex());
    QCOMPARE(read_file(mngrp_path).size(), archive.mngrp.size() + 2048);
}

void MngrpManagerTest::ordering_rules_data()
{
    QTest::addColumn<QJsonObject>("description");
    QTest::addColumn<QList<ArchiveSection>>("sections");
    const TextBoxSection boxes = textbox_section({{0, 0, 0, enc("a"), enc("b")}});
    const QByteArray index = textbox_index({{0, 0}});
    // Each row breaks one ordering or size rule of the description, while the pieces used are
    // valid on their own; this table gives every record of table 0 offset 0.
    QList<qint64> offsets(m00_record_count(0), 0);
    const QByteArray table = m00_table(0, offsets);
    QTest::newRow("text box section before the index")
        << described({"box", "index"}) << QList<ArchiveSection>{{boxes.bytes}, {index}};
    QTest::newRow("two indexes") << described({"index", "box", "index"})
                                 << QList<ArchiveSection>{{index}, {boxes.bytes}, {index}};
    QTest::newRow("message section before its table")
        << described({"msg", "bin"}) << QList<ArchiveSection>{{zt("a")}, {table}};
    QTest::newRow("sixth refining table")
        << described({"bin", "bin", "bin", "bin", "bin", "bin"})
        << QList<ArchiveSection>{{table}, {m00_table(1, {})}, {m00_table(2, {})}, {m00_table(3, {})}, {m00_table(4, {})}, {table}};
    QList<qint64> backwards(m00_record_count(0), 0);
    // Record 0 points at offset 2 and record 1 at 0, so the message offsets go backwards.
    backwards[0] = 2;
    QTest::newRow("messages out of order")
        << described({"bin", "msg"}) << QList<ArchiveSection>{{m00_table(0, backwards)}, {zt("a") + zt("b")}};
    QTest::newRow("string section count past its bytes")
        << described({"data", "string"}) << QList<ArchiveSection>{{"raw"}, {le16(3000) + le16(0)}};
}

void MngrpManagerTest::ordering_rules()
{
    QFETCH(QJsonObject, description);
    QFETCH(QList<ArchiveSection>, sections);
    GameData store;
    store.mngrp_data_json = description;
    const Archive archive = build_archive(sections);
    MngrpManager manager(store);
    // Each row must throw on load and leave the fresh manager unloaded.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.load_data(archive.mngrphd, archive.mngrp));
    QVERIFY(!manager.is_loaded());
}

void MngrpManagerTest::failed_load_keeps_the_loaded_archive()
{
    const Archive archive = standard_archive(game_data());
    MngrpManager manager(game_data());
    manager.load_data(archive.mngrphd, archive.mngrp);
    Mngrp* loaded = manager.mngrp();
    // A header cut to 13 bytes and an archive cut to 4096 bytes are both refused, and the manager
    // must keep the same Mngrp object, which still builds the original bytes.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.load_data(archive.mngrphd.left(13), archive.mngrp));
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.load_data(archive.mngrphd, archive.mngrp.left(4096)));
    QCOMPARE(manager.mngrp(), loaded);
    QCOMPARE(manager.build_files().mngrp, archive.mngrp);
}

void MngrpManagerTest::failed_save_writes_nothing()
{
    QTemporaryDir dir;
    const QString mngrp_path = dir.filePath("mngrp.bin");
    const QString header_path = dir.filePath("mngrphd.bin");
    const Archive archive = standard_archive(game_data());
    QVERIFY(write_file(mngrp_path, archive.mngrp));
    QVERIFY(write_file(header_path, archive.mngrphd));
    MngrpManager manager(game_data());
    manager.load_file(header_path, mngrp_path);
    // Refining messages past 65535 bytes cannot be located by the tables' 2-byte offsets.
    auto* messages = dynamic_cast<ListFF8Text*>(manager.mngrp()->get_section_by_id(111));
    messages->get_text_list()[0]->set_str(QString(70000, QLatin1Char('x')));
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.save_file(mngrp_path, header_path));
    // Both files keep their bytes, so the refusal comes before either file is written.
    QCOMPARE(read_file(mngrp_path), archive.mngrp);
    QCOMPARE(read_file(header_path), archive.mngrphd);
}

void MngrpManagerTest::same_file_twice_is_refused()
{
    QTemporaryDir dir;
    const Archive archive = standard_archive(game_data());
    MngrpManager manager(game_data());
    manager.load_data(archive.mngrphd, archive.mngrp);
    // Giving one path for both files is refused before a.bin is created.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.save_file(dir.filePath("a.bin"), dir.filePath("a.bin")));
    QVERIFY(!QFile::exists(dir.filePath("a.bin")));
}

QTEST_GUILESS_MAIN(MngrpManagerTest)
#include "mngrpmanager_test.moc"

// The menu archive and namedic.bin as translator kinds: views by tab, the byte-for-byte round trip
// through the kind, and the bad inputs refused with a message before anything is written.
#include "mngrp/mngrpkind.h"
#include "mngrp/namedickind.h"

#include "mngrptestdata.h"
#include "translatorcsv.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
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

// Builds an archive description with one section per type, named S0, S1 and so on from the array's
// size so far; for example {MNGRP_STRING, DATA} gives S0 of string type and S1 of data type, each
// stored as the enum's int value.
QJsonObject described(const QList<SectionType>& types)
{
    QJsonArray sections;
    for (const SectionType type : types)
        sections.append(QJsonObject{{"section_name", QStringLiteral("S%1").arg(sections.size())}, {"data_type", int(type)}});
    return QJsonObject{{"sections", sections}};
}

} // namespace

// The temporary directory lives as long as the test object, so every slot writes mngrp.bin and
// mngrphd.bin to the same two paths and open_archive overwrites them each time.
class MngrpKindTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each slot; without a usable temporary directory no archive file could be
    // written.
    void init() { QVERIFY(m_dir.isValid()); }
    void views_go_to_the_four_tabs();
    void round_trip_through_the_kind_data();
    void round_trip_through_the_kind();
    void without_header_nothing_loads_and_saving_is_refused();
    void seed_test_answers_through_the_csv();
    void seed_test_answer_errors_in_the_csv_data();
    void seed_test_answer_errors_in_the_csv();
    void bad_archive_is_refused_data();
    void bad_archive_is_refused();
    void namedic_round_trip_and_edit();
    void namedic_count_past_its_bytes_is_refused();

private:
    QTemporaryDir m_dir;
    // Set by open_archive and read back by the tests to compare what a save or a refused open left
    // on disk.
    QString m_mngrp;
    QString m_mngrphd;

    // Writes both archive files, creates the kind from the name "mngrp.bin" and opens it with the
    // archive plus the header path, or an empty QString when with_header is false. A write failure
    // aborts the whole run with qFatal, and an exception from open reaches the caller after the
    // files are already written.
    std::unique_ptr<TranslatorKind> open_archive(GameData& store, const Archive& archive, bool with_header = true)
    {
        m_mngrp = m_dir.filePath("mngrp.bin");
        m_mngrphd = m_dir.filePath("mngrphd.bin");
        if (!write_file(m_mngrp, archive.mngrp) || !write_file(m_mngrphd, archive.mngrphd))
            qFatal("cannot write the archive");
        auto kind = translator_create_kind(store, "mngrp.bin");
        kind->open({{m_mngrp}, with_header ? m_mngrphd : QString()});
        return kind;
    }
};

void MngrpKindTest::views_go_to_the_four_tabs()
{
    const auto kind = open_archive(game_data(), standard_archive(game_data()));
    QCOMPARE(kind->file_type(), FileType::MNGRP);
    QVERIFY(kind->shows_tabs());
    QCOMPARE(kind->companion_file()->cli_option, QStringLiteral("mngrphd"));
    // Views are counted by section type, one count per tab.
    const QList<TranslatorView> views = kind->views();
    QHash<SectionType, int> per_type;
    for (const TranslatorView& view : views)
        ++per_type[view.type];
    // Three tkmnmes sections of two string sections each; 45 string sections; 6 text box sections;
    // 5 refining message sections.
    QCOMPARE(per_type.value(SectionType::MNGRP_STRING), 6);
    QCOMPARE(per_type.value(SectionType::FF8_TEXT), 45);
    QCOMPARE(per_type.value(SectionType::MNGRP_TEXTBOX), 6);
    QCOMPARE(per_type.value(SectionType::MNGRP_M00MSG), 5);
    // 6 + 45 + 6 + 5 = 62, so no view has any other type.
    QCOMPARE(views.size(), 62);

    // Walk order: the tkmnmes string sections first (named after their slot), then in archive order.
    QCOMPARE(views[0].id, 0);
    QVERIFY(views[0].name.endsWith(" - subsection n°0"));
    QCOMPARE(views[1].id, 2);
    // Text 1 of the first view belongs to group 0 of section S0 in the generated archive.
    QCOMPARE(views[0].texts[1]->get_str(), QStringLiteral("S0 group 0 text 1"));
    const TranslatorView& box = *std::find_if(views.begin(), views.end(),
                                              [](const TranslatorView& v) { return v.type == SectionType::MNGRP_TEXTBOX; });
    // The text box view holds 8 texts in title and box-text pairs, so index 2 is the title of
    // entry 1 and index 3 its box text; both name the view's own section id.
    QCOMPARE(box.texts.size(), 8);
    QCOMPARE(box.texts[2]->get_str(), QStringLiteral("S%1 title 1").arg(box.id));
    QCOMPARE(box.texts[3]->get_str(), QStringLiteral("S%1 box text 1").arg(box.id));
    const TranslatorView& refine = *std::find_if(views.begin(), views.end(),
                                                 [](const TranslatorView& v) { return v.type == SectionType::MNGRP_M00MSG; });
    // The refining message view has one text per record of table 0, as counted by
    // m00_record_count(0).
    QCOMPARE(refine.texts.size(), m00_record_count(0));
    QCOMPARE(refine.texts[4]->get_str(), QStringLiteral("Refine m000 record 4"));

    // The JSON dump names the kind and lists the same 62 sections as the views.
    const QJsonDocument dump = QJsonDocument::fromJson(translator_dump_json(*kind));
    QCOMPARE(dump["kind"].toString(), QStringLiteral("mngrp"));
    QCOMPARE(dump["sections"].toArray().size(), 62);
}

void MngrpKindTest::round_trip_through_the_kind_data()
{
    QTest::addColumn<QJsonObject>("description");
    QTest::addColumn<QList<ArchiveSection>>("sections");
    // An empty description stands for the standard archive built from the store's loaded mngrp
    // data.
    QTest::newRow("standard archive") << QJsonObject() << QList<ArchiveSection>();
    // Sizes stored as the sections' own lengths, not padded: kept as stored.
    const QByteArray strings = string_section({zt("Alpha"), std::nullopt, zt("Beta")});
    QTest::newRow("bare lengths in the header")
        << described({SectionType::MNGRP_STRING, SectionType::DATA, SectionType::MNGRP_STRING})
        << QList<ArchiveSection>{{strings, false, 0, true}, {{}, true}, {QByteArray(3000, 'r'), false, 0, true}, {strings, false, 0, true}, {{}, true, 0}};
}

void MngrpKindTest::round_trip_through_the_kind()
{
    QFETCH(QJsonObject, description);
    QFETCH(QList<ArchiveSection>, sections);
    // A fresh GameData holds either the loaded standard description or the row's own, without
    // touching game_data().
    GameData store;
    if (description.isEmpty())
        store.load_mngrp_data();
    else
        store.mngrp_data_json = description;
    const Archive archive = description.isEmpty() ? standard_archive(store) : build_archive(sections);
    const auto kind = open_archive(store, archive);
    QVERIFY(!kind->views().isEmpty());
    // Saving with an empty path writes back to the files the kind was opened with, which are then
    // compared byte for byte.
    const TranslatorSaveReport report = kind->save(QString());
    QCOMPARE(report.lead + report.name, QStringLiteral("Data saved to file mngrp.bin"));
    QCOMPARE(read_file(m_mngrp), archive.mngrp);
    QCOMPARE(read_file(m_mngrphd), archive.mngrphd);
}

void MngrpKindTest::seed_test_answers_through_the_csv()
{
    // SeeD test strings as the game stores them, answers 0 and 1: the exported CSV imports back
    // without a change, and both files come back byte for byte.
    const Archive archive = standard_archive(game_data(), 2048, 4, true);
    auto kind = open_archive(game_data(), archive);
    const QString csv = m_dir.filePath("mngrp.csv");
    // The export writes one row per text of every view, so its count must match this sum.
    int nb_text = 0;
    for (const TranslatorView& view : kind->views())
        nb_text += int(view.texts.size());
    QCOMPARE(kind->export_csv(csv).texts_written, nb_text);
    const QString exported = QString::fromUtf8(read_file(csv));
    // Rows are split by '|': view name, view index, text index and text, ending in CRLF; the
    // answer byte shows as {x00} or {x01} in front of the question.
    QVERIFY(exported.contains(QStringLiteral("\nTest seed 1|")));
    QVERIFY(exported.contains(QStringLiteral("|0|{x00}S43 question 0?\r\n")));
    QVERIFY(exported.contains(QStringLiteral("|1|{x01}S43 question 1?\r\n")));
    // Importing the untouched export must change no text and find no empty cell, and the save that
    // follows must give both files back unchanged.
    const TranslatorCsvImportReport unchanged = kind->import_csv(csv);
    QCOMPARE(unchanged.texts_changed, 0);
    QVERIFY(unchanged.empty_cells.isEmpty());
    kind->save(QString());
    QCOMPARE(read_file(m_mngrp), archive.mngrp);
    QCOMPARE(read_file(m_mngrphd), archive.mngrphd);

    // Typing {x01} over {x00} changes that answer byte and nothing else.
    QString edited = exported;
    edited.replace(QStringLiteral("|{x00}S43 question 0?"), QStringLiteral("|{x01}S43 question 0?"));
    QVERIFY(write_file(csv, edited.toUtf8()));
    // The original archive files are written again and a new kind is opened before the edited CSV
    // is imported.
    kind = open_archive(game_data(), archive);
    QCOMPARE(kind->import_csv(csv).texts_changed, 1);
    kind->save(QString());
    const QByteArray saved = read_file(m_mngrp);
    QCOMPARE(saved.size(), archive.mngrp.size());
    // Every differing byte offset is collected: exactly one may differ, going from 00 to 01, and
    // the size must stay the same.
    QList<qsizetype> differences;
    for (qsizetype i = 0; i < saved.size(); ++i)
        if (saved[i] != archive.mngrp[i])
            differences.append(i);
    QCOMPARE(differences.size(), 1);
    QCOMPARE(archive.mngrp[differences[0]], '\0');
    QCOMPARE(saved[differences[0]], '\1');
    QCOMPARE(read_file(m_mngrphd), archive.mngrphd);
    // A new kind opened on the saved files must show the edited answer.
    kind = translator_create_kind(game_data(), "mngrp.bin");
    kind->open({{m_mngrp}, m_mngrphd});
    QVERIFY(QString::fromUtf8(translator_dump_json(*kind)).contains(QStringLiteral("{x01}S43 question 0?")));
}

void MngrpKindTest::seed_test_answer_errors_in_the_csv_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // Row 3 of the import CSV gets this text for answer 0: either without its leading answer byte
    // or with a second 00 after it.
    QTest::newRow("answer missing") << "S43 question 0?"
                                    << "starts with its answer byte";
    QTest::newRow("00 after the answer") << "{x00}S43{x00} question 0?"
                                         << "cannot hold the byte 00";
}

void MngrpKindTest::seed_test_answer_errors_in_the_csv()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    const Archive archive = standard_archive(game_data(), 2048, 4, true);
    const auto kind = open_archive(game_data(), archive);
    const QList<TranslatorView> views = kind->views();
    const auto seed = std::find_if(views.begin(), views.end(), [](const TranslatorView& v) { return v.name == "Test seed 1"; });
    QVERIFY(seed != views.end());
    const QString csv = m_dir.filePath("bad.csv");
    // Header row, then row 2 with a valid change to text 1 of the SeeD test view and row 3 with
    // the bad text 0; the second column is the view's index in views.
    QVERIFY(write_file(csv, QStringLiteral("h|h|h|h\r\nx|%1|1|{x00}Changed\r\nx|%1|0|%2\r\n")
                                .arg(seed - views.begin())
                                .arg(text)
                                .toUtf8()));
    try {
        kind->import_csv(csv);
        QFAIL("no error");
    } catch (const CsvImportError& error) {
        // The error must name row 3 and the reason from the data row.
        QVERIFY2(error.message().startsWith("Row 3: ") && error.message().contains(message), qPrintable(error.message()));
    }
    // Text 1 still holds its original string, so the valid row 2 was not applied either: a failing
    // row leaves every text unchanged.
    QCOMPARE(seed->texts[1]->get_str(), QStringLiteral("{x01}S43 question 1?"));
}

void MngrpKindTest::without_header_nothing_loads_and_saving_is_refused()
{
    const Archive archive = standard_archive(game_data());
    // Opened without a header path, the kind has no views yet still shows tabs, and save must
    // refuse with a message naming mngrphd.bin while both files keep their bytes.
    const auto kind = open_archive(game_data(), archive, false);
    QVERIFY(kind->views().isEmpty());
    QVERIFY(kind->shows_tabs());
    try {
        kind->save(QString());
        QFAIL("saving without the header file was accepted");
    } catch (const ValueError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains("without its header file (mngrphd.bin)"), error.what());
    }
    QCOMPARE(read_file(m_mngrp), archive.mngrp);
    QCOMPARE(read_file(m_mngrphd), archive.mngrphd);
}

void MngrpKindTest::bad_archive_is_refused_data()
{
    QTest::addColumn<QJsonObject>("description");
    QTest::addColumn<QByteArray>("mngrphd");
    QTest::addColumn<QByteArray>("mngrp");
    QTest::addColumn<QString>("message");
    const QJsonObject strings = described({SectionType::MNGRP_STRING});
    const Archive one = build_archive({{string_section({zt("a")})}});
    // Three extra bytes make the header length no longer a multiple of 8.
    QTest::newRow("header not a multiple of 8") << strings << one.mngrphd + "\x01\x02\x03" << one.mngrp
                                                << "not a multiple of 8";
    // The archive cut to 1024 bytes leaves the header entry reaching beyond its end.
    QTest::newRow("entry past the end") << strings << one.mngrphd << one.mngrp.left(1024) << "points past the end";
    // A string section whose first word counts 3000 offsets but which holds only four bytes.
    const Archive count = build_archive({{le16(3000) + le16(0)}});
    QTest::newRow("string count past its bytes") << strings << count.mngrphd << count.mngrp << "counts 3000 offsets";
    // An entry whose title and text run to the end of the section without a terminator.
    const QByteArray box = le16(0) + le16(0) + le16(0) + le16(0x20) + QByteArray(24, 'x');
    // An index with one entry and a text box section; padding the box section to 2048 bytes with
    // 'y' keeps zeros out of everything after the entry's four 16-bit words.
    const Archive boxes = build_archive({{textbox_index({{0, 0}})}, {box + QByteArray(2048 - box.size(), 'y')}});
    QTest::newRow("text box entry without a zero byte")
        << described({SectionType::MNGRP_MAP_COMPLEX_STRING, SectionType::MNGRP_TEXTBOX}) << boxes.mngrphd
        << boxes.mngrp << "has no zero byte";
    QList<ArchiveSection> tables;
    // t % 5 gives tables 0 to 4 and then table 0 again, so the sixth bin section is one too many.
    for (int t = 0; t < 6; ++t)
        tables.append({m00_table(t % 5, {})});
    const Archive six = build_archive(tables);
    QTest::newRow("sixth refining table") << described(QList<SectionType>(6, SectionType::MNGRP_M00BIN))
                                          << six.mngrphd << six.mngrp << "sixth refining table";
}

void MngrpKindTest::bad_archive_is_refused()
{
    QFETCH(QJsonObject, description);
    QFETCH(QByteArray, mngrphd);
    QFETCH(QByteArray, mngrp);
    QFETCH(QString, message);
    GameData store;
    store.mngrp_data_json = description;
    try {
        // The refusal comes from kind->open inside open_archive after both files are written, so
        // the files compared below hold the row's own bytes and must be left as they were.
        open_archive(store, {mngrp, mngrphd});
        QFAIL("the archive was accepted");
    } catch (const ValueError& error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(message), error.what());
    }
    QCOMPARE(read_file(m_mngrp), mngrp);
    QCOMPARE(read_file(m_mngrphd), mngrphd);
}

void MngrpKindTest::namedic_round_trip_and_edit()
{
    // The nullopt entry has no text and gets no view text, so the view lists three names and index
    // 1 is "Rinoa".
    const QByteArray bytes = string_section({zt("Squall"), std::nullopt, zt("Rinoa"), zt("Quistis")});
    const QString path = m_dir.filePath("namedic.bin");
    QVERIFY(write_file(path, bytes));
    auto kind = translator_create_kind(game_data(), "namedic.bin");
    QCOMPARE(kind->file_type(), FileType::NAMEDIC);
    QVERIFY(!kind->shows_tabs());
    kind->open({{path}, QString()});
    QList<TranslatorView> views = kind->views();
    QCOMPARE(views.size(), 1);
    QCOMPARE(strings(views[0].texts), QStringList({"Squall", "Rinoa", "Quistis"}));
    // An unedited save reports the file name and writes the same bytes.
    QCOMPARE(kind->save(QString()).name, QStringLiteral("namedic.bin"));
    QCOMPARE(read_file(path), bytes);

    // The longer name must be saved, read back by a new kind and match a string section built with
    // it.
    views[0].texts[1]->set_str("Rinoa Heartilly");
    kind->save(QString());
    kind = translator_create_kind(game_data(), "namedic.bin");
    kind->open({{path}, QString()});
    QCOMPARE(strings(kind->views()[0].texts), QStringList({"Squall", "Rinoa Heartilly", "Quistis"}));
    QCOMPARE(read_file(path), string_section({zt("Squall"), std::nullopt, zt("Rinoa Heartilly"), zt("Quistis")}));
}

void MngrpKindTest::namedic_count_past_its_bytes_is_refused()
{
    const QString path = m_dir.filePath("namedic.bin");
    // The first word counts 40 offsets while only 2 + 2 + zt("x").size() bytes exist, so open must
    // throw and leave the file untouched.
    const QByteArray bytes = le16(40) + le16(82) + zt("x");
    QVERIFY(write_file(path, bytes));
    auto kind = translator_create_kind(game_data(), "namedic.bin");
    QVERIFY_THROWS_EXCEPTION(ValueError, kind->open({{path}, QString()}));
    QCOMPARE(read_file(path), bytes);
}

QTEST_GUILESS_MAIN(MngrpKindTest)
#include "mngrpkind_test.moc"

// The store's loaders: conversions at load, failure kinds, and CSV delimiter detection.
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Any missing parent folders are created first. Opening with WriteOnly truncates, so each call
// replaces the whole file. A failed QVERIFY here returns from this helper only: the test is marked
// failed while the caller carries on.
void write_text(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

// Every slot shares the one temporary folder, so files written by an earlier slot are still there
// for later ones. failures_have_distinct_kinds, for example, rewrites the exe.json that
// hex_strings_convert_once left behind.
class GameDataTest : public QObject {
    Q_OBJECT

private:
    // Created once with the test object and removed with it, as QTemporaryDir deletes its folder
    // on destruction by default.
    QTemporaryDir m_dir;
    // With an empty name this yields the JSON folder itself, ending in a slash, which is why
    // folders_follow_the_quillane_path compares through cleanPath.
    QString json(const QString& name) const { return m_dir.filePath(QStringLiteral("Quillane/Resources/json/") + name); }

    // A Quillane folder holding the shipped codec files, so that constructing a store works.
    void make_quillane()
    {
        QDir().mkpath(m_dir.filePath(QStringLiteral("Quillane/Resources/json")));
        // QFile::copy does not overwrite an existing destination, so both targets are removed
        // before copying.
        QFile::remove(m_dir.filePath(QStringLiteral("Quillane/Resources/sysfnt.txt")));
        QFile::remove(json(QStringLiteral("sysfnt_data.json")));
        // The sources are relative to the working directory, so the test must run where the
        // shipped Quillane folder is reachable.
        QVERIFY(QFile::copy(QStringLiteral("Quillane/Resources/sysfnt.txt"),
                            m_dir.filePath(QStringLiteral("Quillane/Resources/sysfnt.txt"))));
        QVERIFY(QFile::copy(QStringLiteral("Quillane/Resources/json/sysfnt_data.json"), json(QStringLiteral("sysfnt_data.json"))));
    }

private slots:
    // Runs once before any slot, so the codec files exist for every GameData constructed below.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        make_quillane();
    }

    void folders_follow_the_quillane_path()
    {
        GameData data(m_dir.filePath(QStringLiteral("Quillane")));
        QCOMPARE(QDir::cleanPath(data.resource_folder_json), QDir::cleanPath(json(QString())));
        // One entry for each possible byte value, 0 to 255.
        QCOMPARE(data.translate_hex_to_str_table.size(), 256);
    }

    void hex_strings_convert_once()
    {
        // Offsets read as hexadecimal with or without 0x and in either case: "0x1A", "1A" and
        // "0x1a" all give 26, and "10" gives 16, not 10. Empty strings and null are kept as they
        // are.
        write_text(json(QStringLiteral("exe.json")), R"({
            "lang": {"offset": "0x1A", "english_value": "", "french_value": null},
            "card_data_offset": {"eng_menu": "1A", "fr_offset": "0x1a"},
            "scan_data_offset": {"nb_offset": "10"},
            "draw_text_offset": {},
            "draw_data_offset": {"size": "0"},
            "confirmed_languages": ["ENGLISH"]})");
        GameData data(m_dir.filePath(QStringLiteral("Quillane")));
        // The second pass reloads into the same store and must read the same numbers as the first.
        for (int pass = 0; pass < 2; ++pass) {
            data.load_exe_data();
            const QJsonObject& exe = data.exe_data_json;
            QCOMPARE(exe["lang"]["offset"].toInteger(), 26);
            QCOMPARE(exe["lang"]["english_value"].toString(), QString());
            QVERIFY(exe["lang"]["french_value"].isNull());
            QCOMPARE(exe["card_data_offset"]["eng_menu"].toInteger(), 26);
            QCOMPARE(exe["card_data_offset"]["fr_offset"].toInteger(), 26);
            QCOMPARE(exe["scan_data_offset"]["nb_offset"].toInteger(), 16);
        }
    }

    void section_kinds_convert()
    {
        // Known data_type names become SectionType values stored as integers; an unknown name such
        // as something_else keeps its string. Entries lacking offsets or size load without error.
        write_text(json(QStringLiteral("mngrp_bin_data.json")), R"({"sections": [
            {"data_type": "mngrp_complex_string", "section_offset": "0x800", "size": ""},
            {"data_type": "tkmnmes"}, {"data_type": "text"}, {"data_type": "m00bin"},
            {"data_type": "something_else"}]})");
        // Here the kind sits under "type". "10" reads as 16, empty strings stay strings, and a
        // bare string among the sections passes through untouched.
        write_text(json(QStringLiteral("kernel_bin_data.json")), R"({"sections": [
            {"type": "text", "section_offset": "10", "section_offset_text_linked": "", "section_offset_data_linked": "0x4"},
            {"type": "data"}, {"type": "other"}, "loose"]})");
        GameData data(m_dir.filePath(QStringLiteral("Quillane")));
        data.load_mngrp_data();
        data.load_kernel_data();
        const QJsonArray mngrp = data.mngrp_data_json["sections"].toArray();
        QCOMPARE(mngrp[0]["data_type"].toInt(), int(SectionType::MNGRP_TEXTBOX));
        QCOMPARE(mngrp[0]["section_offset"].toInteger(), 0x800);
        QCOMPARE(mngrp[0]["size"].toString(), QString());
        QCOMPARE(mngrp[1]["data_type"].toInt(), int(SectionType::TKMNMES));
        QCOMPARE(mngrp[2]["data_type"].toInt(), int(SectionType::FF8_TEXT));
        QCOMPARE(mngrp[3]["data_type"].toInt(), int(SectionType::MNGRP_M00BIN));
        QCOMPARE(mngrp[4]["data_type"].toString(), QStringLiteral("something_else"));
        const QJsonArray kernel = data.kernel_data_json["sections"].toArray();
        QCOMPARE(kernel[0]["type"].toInt(), int(SectionType::FF8_TEXT));
        QCOMPARE(kernel[0]["section_offset"].toInteger(), 16);
        QCOMPARE(kernel[0]["section_offset_text_linked"].toString(), QString());
        QCOMPARE(kernel[0]["section_offset_data_linked"].toInteger(), 4);
        QCOMPARE(kernel[1]["type"].toInt(), int(SectionType::DATA));
        QCOMPARE(kernel[2]["type"].toString(), QStringLiteral("other"));
        QCOMPARE(kernel[3].toString(), QStringLiteral("loose"));
    }

    // The steps run in order on one store, and each triggers a different failure: a missing file,
    // a folder in the file's place, broken JSON, a value that is not hex, and missing sections.
    void failures_have_distinct_kinds()
    {
        GameData data(m_dir.filePath(QStringLiteral("Quillane")));
        QFile::remove(json(QStringLiteral("field.json")));
        QVERIFY_THROWS_EXCEPTION(FileNotFoundError, data.load_field_data());
        // There, but not readable as a file: not a missing file.
        QVERIFY(QDir().mkpath(json(QStringLiteral("devour.json"))));
        QVERIFY_THROWS_EXCEPTION(FileAccessError, data.load_devour_data());

        // The double comma makes the JSON invalid, and the error must report a position past the
        // start.
        write_text(json(QStringLiteral("magic.json")), "{\"magic\": [1, 2,, ]}");
        try {
            data.load_magic_data();
            QFAIL("malformed JSON was accepted");
        } catch (const JsonParseError& error) {
            QVERIFY(error.position() > 0);
        }

        // "zz" is not hexadecimal, so the load fails with ValueError even though every section is
        // present.
        write_text(json(QStringLiteral("exe.json")), R"({"lang": {}, "card_data_offset": {"eng_menu": "zz"},
            "scan_data_offset": {}, "draw_text_offset": {}, "draw_data_offset": {}})");
        QVERIFY_THROWS_EXCEPTION(ValueError, data.load_exe_data());

        // Here scan_data_offset, draw_text_offset and draw_data_offset are absent, which is a
        // LookupError rather than a ValueError.
        write_text(json(QStringLiteral("exe.json")), R"({"lang": {}, "card_data_offset": {}})");
        QVERIFY_THROWS_EXCEPTION(LookupError, data.load_exe_data());

        // A failed loader leaves the previous map in place.
        QVERIFY(data.exe_data_json.isEmpty());
    }

    // The constructor reads the codec files at once, so a Quillane folder that does not exist
    // fails before any loader is called.
    void constructor_needs_the_codec_files()
    {
        QTemporaryDir empty;
        QVERIFY_THROWS_EXCEPTION(FileNotFoundError, GameData(empty.filePath(QStringLiteral("Quillane"))));
    }

    // The candidates are bar, semicolon and comma. Bar wins a three-way tie and an empty file,
    // semicolon beats comma when both count four, and three commas beat one semicolon. In the last
    // row the two-byte sequences count as nothing, and two semicolons beat one comma.
    void csv_delimiter_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("three of each: bar") << QByteArray("a,b;c|d,e;f|g,h;i|") << QStringLiteral("|");
        QTest::newRow("commas and semicolons tie: semicolon") << QByteArray("a,b,c,d,;;;;") << QStringLiteral(";");
        QTest::newRow("empty file: bar") << QByteArray() << QStringLiteral("|");
        QTest::newRow("commas win") << QByteArray("a,b,c;d") << QStringLiteral(",");
        QTest::newRow("multi-byte quotes are not counted") << QByteArray("\xc2\xa7"
                                                                         "a\xc2\xa7;b;c,d")
                                                           << QStringLiteral(";");
    }

    void csv_delimiter()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, delimiter);
        // Every row rewrites this same file; since write_text truncates, no earlier row's bytes
        // remain.
        const QString path = m_dir.filePath(QStringLiteral("test.csv"));
        write_text(path, content);
        QCOMPARE(GameData::find_delimiter_from_csv_file(path), delimiter);
    }
};

// Runs every private slot under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(GameDataTest)
#include "gamedata_test.moc"

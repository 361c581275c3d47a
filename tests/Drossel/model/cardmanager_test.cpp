// The card table: reading at the language's position, the patch text, art sets and the JSON values.
#include "cardmanager.h"

#include "cardfixture.h"
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

class CardManagerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void language_shifts_reads_and_addresses_data();
    void language_shifts_reads_and_addresses();
    void patch_text_matches_the_expected_file();
    void art_set_changes_names_only();
    void record_bytes();
    void failed_opening_keeps_the_cards_data();
    void failed_opening_keeps_the_cards();
    void languages_follow_exe_json();
    void values_apply_all_or_nothing_data();
    void values_apply_all_or_nothing();
    void values_apply_by_id();
    void patch_reads_back();
    void patch_parts_left_out_are_named();
    void bad_patch_changes_nothing();

private:
    QuillaneFolder m_folder;
    std::unique_ptr<GameData> m_data;
};

void CardManagerTest::initTestCase()
{
    prepare_card_folder(m_folder);
    QVERIFY(m_folder.isValid());
    m_data = std::make_unique<GameData>(m_folder.path());
    // Loads the card and exe data every test reads through m_data.
    m_data->load_card_data();
    m_data->load_exe_data();
}

void CardManagerTest::language_shifts_reads_and_addresses_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<qint64>("menu");
    QTest::newRow("en") << QStringLiteral("en") << qint64(0x100);
    QTest::newRow("fr moves by fr_offset") << QStringLiteral("fr") << qint64(0x200);
    // "de" has no offset, so it is logged and treated as 0, which leaves the table at the en
    // position 0x100.
    QTest::newRow("no offset: logged, 0") << QStringLiteral("de") << qint64(0x100);
}

void CardManagerTest::language_shifts_reads_and_addresses()
{
    QFETCH(QString, lang);
    QFETCH(qint64, menu);
    CardManager cards(*m_data);
    cards.load_exe(card_exe(menu), lang);
    QCOMPARE(cards.cards().size(), size_t(3));
    QCOMPARE(cards.cards()[1].record(), hex("0A 0A 0A 0A 80 FF 00 00"));
    const QStringList lines = cards.patch(lang).lines();
    const QString menu_hex = QString::number(menu, 16).toUpper();
    // The card game's table always lies 0x300 past the menu table in these checks.
    const QString game_hex = QString::number(menu + 0x300, 16).toUpper();
    QVERIFY(lines.contains(QStringLiteral("#Start of menu card data is at 0x") + menu_hex));
    QVERIFY(lines.contains(QStringLiteral("#Start of mini game card data is at 0x") + game_hex));
    QVERIFY(lines.contains(QStringLiteral("#To have the same code, we just move the pointer of 0x%1-0x%2=0x300").arg(game_hex, menu_hex)));
    // Card 1's eight-byte record sits at menu + 8 and is written in both tables, so the line
    // appears twice.
    QCOMPARE(lines.count(QString::number(menu + 8, 16).toUpper() + QStringLiteral(" = 0A 0A 0A 0A 80 FF 00 00")), 2);
}

void CardManagerTest::patch_text_matches_the_expected_file()
{
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    QCOMPARE(cards.cards()[2].get_type_name(), QStringLiteral("42:UNKNOWN"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cards.hext"));
    cards.save_hext(path, QStringLiteral("en"));
    const QStringList written = QString::fromLocal8Bit(read_file(path)).split(QLatin1Char('\n'));
    const QStringList expected = QString::fromUtf8(read_file(fixture_path(QStringLiteral("cards/three_cards_en.hext")))).split(QLatin1Char('\n'));
    QCOMPARE(written.size(), expected.size());
    // Comparing line by line makes a failure name the first line that differs.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(written[i], expected[i]);
}

void CardManagerTest::art_set_changes_names_only()
{
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    const QStringList original = cards.patch(QStringLiteral("en")).lines();
    // Art set 2 with pictures of 128 pixels changes only names, never the values written.
    cards.change_card_mod(2, 128);
    const QStringList sundrel = cards.patch(QStringLiteral("en")).lines();
    QCOMPARE(sundrel.size(), original.size());
    int changed = 0;
    for (qsizetype i = 0; i < original.size(); ++i) {
        if (original[i] == sundrel[i])
            continue;
        ++changed;
        QVERIFY(original[i].startsWith(QLatin1String("#Address")));
        // Each changed line is a card's address header, now ending with the "(S)" name and the
        // same ID, which is one digit here.
        QVERIFY(sundrel[i].endsWith(QLatin1String("(S) with id ") + original[i].back()));
    }
    // Three cards, each with a header in both tables, give six changed lines.
    QCOMPARE(changed, 6);
    QCOMPARE(cards.cards()[0].get_image().size(), QSize(128, 128));
    cards.change_card_mod(1, 64);
    QCOMPARE(cards.cards()[0].get_name(), QStringLiteral("Geezard"));
    QCOMPARE(cards.cards()[0].get_image().size(), QSize(64, 64));
}

void CardManagerTest::record_bytes()
{
    Card card(*m_data, 0, hex("01 05 0A 02 04 0D 77 88"));
    QCOMPARE(card.get_type_name(), QStringLiteral("Thunder"));
    // Bytes 6 and 7 of a record are always written as 00, whatever the input held.
    QCOMPARE(card.record(), hex("01 05 0A 02 04 0D 00 00"));
    card.set_elemental(128);
    card.power_value = 255;
    QCOMPARE(card.get_type_name(), QStringLiteral("Holy"));
    // Type 128 is 0x80, named Holy, and power 255 is 0xFF.
    QCOMPARE(card.record(), hex("01 05 0A 02 80 FF 00 00"));
}

void CardManagerTest::failed_opening_keeps_the_cards_data()
{
    QTest::addColumn<QByteArray>("exe");
    QTest::addColumn<QString>("lang");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("en");
    // Three eight-byte records need 24 bytes, so 23 past the table's start is one byte short.
    QTest::newRow("table cut short") << QByteArray(0x100 + 23, '\1') << QStringLiteral("en");
    // A file long enough for the en table still fails when fr moves the table to 0x200.
    QTest::newRow("fr table past the end") << QByteArray(0x200 + 23, '\1') << QStringLiteral("fr");
}

void CardManagerTest::failed_opening_keeps_the_cards()
{
    QFETCH(QByteArray, exe);
    QFETCH(QString, lang);
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    QVERIFY_THROWS_EXCEPTION(ValueError, cards.load_exe(exe, lang));
    QCOMPARE(cards.cards().size(), size_t(3));
    QCOMPARE(cards.cards()[0].record(), hex("01 05 0A 02 04 0D 00 00"));
}

void CardManagerTest::languages_follow_exe_json()
{
    QCOMPARE(CardManager::available_languages(*m_data), (QStringList{QStringLiteral("en"), QStringLiteral("fr")}));
    QVERIFY(CardManager::is_language_confirmed(*m_data, QStringLiteral("en")));
    QVERIFY(!CardManager::is_language_confirmed(*m_data, QStringLiteral("fr")));
    // The copy lets the test drop fr_offset without touching the shared data.
    GameData without_fr = *m_data;
    QJsonObject offsets = without_fr.exe_data_json.value(QLatin1String("card_data_offset")).toObject();
    offsets.remove(QStringLiteral("fr_offset"));
    without_fr.exe_data_json[QStringLiteral("card_data_offset")] = offsets;
    QCOMPARE(CardManager::available_languages(without_fr), QStringList{QStringLiteral("en")});
}

void CardManagerTest::values_apply_all_or_nothing_data()
{
    QTest::addColumn<QString>("json");
    // The first entry in each row is valid and the second is not; to_json() must come out
    // unchanged, so not even the valid entry is applied.
    QTest::newRow("side above 10") << QStringLiteral(R"([{"id": 0, "top": 3}, {"id": 1, "left": 11}])");
    QTest::newRow("power above 255") << QStringLiteral(R"([{"id": 0, "top": 3}, {"id": 1, "power": 256}])");
    QTest::newRow("type no card_type has") << QStringLiteral(R"([{"id": 0, "top": 3}, {"id": 1, "type": 3}])");
    QTest::newRow("id past the table") << QStringLiteral(R"([{"id": 0, "top": 3}, {"id": 3}])");
    QTest::newRow("no id") << QStringLiteral(R"([{"id": 0, "top": 3}, {"top": 3}])");
    QTest::newRow("not an integer") << QStringLiteral(R"([{"id": 0, "top": 3}, {"id": 1, "down": "4"}])");
    QTest::newRow("not an object") << QStringLiteral(R"([{"id": 0, "top": 3}, 5])");
}

void CardManagerTest::values_apply_all_or_nothing()
{
    QFETCH(QString, json);
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    const QJsonArray before = cards.to_json();
    QVERIFY_THROWS_EXCEPTION(ValueError, cards.apply_json(QJsonDocument::fromJson(json.toUtf8()).array()));
    QCOMPARE(cards.to_json(), before);
}

void CardManagerTest::values_apply_by_id()
{
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    // The unknown type 0x2A of card 2 may stay as it is; names are ignored.
    cards.apply_json(QJsonDocument::fromJson(
                         R"([{"id": 2, "name": "x", "top": 10, "type": 42, "power": 200}, {"id": 0, "type": 64}])")
                         .array());
    QCOMPARE(cards.cards()[2].record(), hex("0A 03 03 03 2A C8 00 00"));
    QCOMPARE(cards.cards()[0].record(), hex("01 05 0A 02 40 0D 00 00"));
    // Card 1 is absent from the list and keeps every value.
    QCOMPARE(cards.cards()[1].record(), hex("0A 0A 0A 0A 80 FF 00 00"));
}

// What the editor wrote comes back as the same values, whichever language's positions it used.
void CardManagerTest::patch_reads_back()
{
    // Each language reads its table at its own position: 0x100 for en, 0x200 for fr.
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("fr")}) {
        const qint64 menu = lang == QLatin1String("en") ? 0x100 : 0x200;
        CardManager edited(*m_data);
        edited.load_exe(card_exe(menu), lang);
        edited.cards()[0].top_value = 10;
        edited.cards()[0].power_value = 0;
        edited.cards()[2].set_elemental(4);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.hext"));
        edited.save_hext(path, lang);

        CardManager read(*m_data);
        read.load_exe(card_exe(menu), lang);
        const CardManager::PatchReport report = read.apply_patch(HexPatch::load(path), lang);
        // Cards 0 and 2 were edited, so two cards count as changed.
        QCOMPARE(report.cards_changed, 2);
        QCOMPARE(report.notes, QStringList{});
        for (size_t i = 0; i < read.cards().size(); ++i)
            QCOMPARE(read.cards()[i].record(), edited.cards()[i].record());
        QCOMPARE(read.to_json(), edited.to_json());
    }
}

// Bytes the editor cannot hold are named, never dropped unsaid; the rest is read.
void CardManagerTest::patch_parts_left_out_are_named()
{
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    const QByteArray card_2 = cards.cards()[2].record();
    // Card 0 in the menu table; card 1 in the card game's table only, with bytes 6 and 7 set; card 2
    // differs between both tables; and a write elsewhere.
    const QString text = QStringLiteral("600000:1000\n+400000\n"
                                        "100 = 01 02 03 04 01 07 00 00\n"
                                        "108 = 05 05 05 05 00 09 AA BB\n"
                                        "+400300\n"
                                        "110 = 09 09 09 09 00 00 00 00\n" // card game table of card 2
                                        "+400000\n"
                                        "110 = 08 08 08 08 00 00 00 00\n"
                                        "5000 = 01\n");
    const CardManager::PatchReport report = cards.apply_patch(HexPatch::parse(text), QStringLiteral("en"));
    QCOMPARE(cards.cards()[0].record(), hex("01 02 03 04 01 07 00 00"));
    QCOMPARE(cards.cards()[1].record(), hex("05 05 05 05 00 09 00 00"));
    QCOMPARE(cards.cards()[2].record(), hex("08 08 08 08 00 00 00 00"));
    QVERIFY(card_2 != cards.cards()[2].record());
    // Notes come in a fixed order: bytes outside the tables, bytes always written as 0, then a
    // difference between the tables.
    QCOMPARE(report.cards_changed, 3);
    QCOMPARE(report.notes.size(), 3);
    QVERIFY2(report.notes[0].startsWith(QStringLiteral("1 byte(s) outside the card tables (line 9) were not read")),
             qPrintable(report.notes[0]));
    QVERIFY2(report.notes[1].contains(QStringLiteral("always written as 0; the other values of line 4 were not read")),
             qPrintable(report.notes[1]));
    QVERIFY2(report.notes[2].startsWith(QStringLiteral("The card game's table differs from the menu table at line 6")),
             qPrintable(report.notes[2]));

    // Only the card game's copy of a card: its values are taken.
    CardManager game_only(*m_data);
    game_only.load_exe(card_exe(), QStringLiteral("en"));
    // With only the card game's copy written, its values are taken and nothing is reported.
    QCOMPARE(game_only.apply_patch(HexPatch::parse(QStringLiteral("+400300\n108 = 03 03 03 03 02 01 00 00\n")), QStringLiteral("en"))
                 .notes,
             QStringList{});
    QCOMPARE(game_only.cards()[1].record(), hex("03 03 03 03 02 01 00 00"));
}

void CardManagerTest::bad_patch_changes_nothing()
{
    CardManager cards(*m_data);
    cards.load_exe(card_exe(), QStringLiteral("en"));
    const QJsonArray before = cards.to_json();
    try {
        cards.apply_patch(HexPatch::parse(QStringLiteral("+400000\n100 = 01 01 01 01 00 00 00 00\n\n108 = 0B\n")),
                          QStringLiteral("en"));
        QFAIL("no error");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("line 4: card ")), qPrintable(error.message()));
        QVERIFY2(error.message().endsWith(QStringLiteral("gets the side value 11; the values go from 0 to 10")),
                 qPrintable(error.message()));
    }
    // Reading the patch is all or nothing: after the refusal every value is as loaded.
    QCOMPARE(cards.to_json(), before);
    CardManager empty(*m_data);
    // A manager with no cards loaded refuses any patch.
    QVERIFY_THROWS_EXCEPTION(ValueError, empty.apply_patch(HexPatch::parse(QStringLiteral("+400000\n100 = 00\n")),
                                                           QStringLiteral("en")));
}

QTEST_GUILESS_MAIN(CardManagerTest)
#include "cardmanager_test.moc"

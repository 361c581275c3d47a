/*
 * Qt Test cases that build synthetic game executables with ExeFixture, parse them with
 * SectionExeFile and check language detection, the section list and offsets, the decoded text
 * lists, the .msd bytes made for each table, and the ValueError raised for malformed files. Most
 * tests share one lazily loaded GameData. Tests that edit exe.json values build their own
 * GameData, load its exe and card data, and only then build the fixture, so its layout follows the
 * edited values. OutputCapture records logged warnings so their text can be checked.
 */
#include "exefixture.h"
#include "outputcapture.h"
#include "quillaneerrors.h"
#include "sectionexefile.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::ExeFixture;
using testsupport::FrenchShift;

namespace {

// Shared store, built once on first call and reused by every later caller, so tests that edit
// exe_data_json make their own GameData instead of changing this one.
GameData& english_data()
{
    static GameData store;
    // The comma expression runs load_exe_data and then load_card_data before yielding true, so
    // both loads happen once, during the static's one-time initialisation.
    static const bool loaded = (store.load_exe_data(), store.load_card_data(), true);
    Q_UNUSED(loaded);
    return store;
}

// Encodes text with the shared store's table and appends one zero byte, giving the terminated form
// the tables and .msd files hold.
QByteArray zt(const QString& text)
{
    return english_data().translate_str_to_hex(text) + QByteArray(1, '\0');
}

// Decoded strings of a text list, in list order, to compare against strings_of on the fixture's
// raw pieces.
QStringList texts_of(const FF8TextList& list)
{
    QStringList out;
    for (const auto& text : list)
        out.append(text->get_str());
    return out;
}

// Decodes each raw byte piece through the shared store, keeping order, so raw fixture texts
// compare with parsed ones as strings.
QStringList strings_of(const QList<QByteArray>& pieces)
{
    QStringList out;
    for (const QByteArray& piece : pieces)
        out.append(english_data().translate_hex_to_str(piece));
    return out;
}

// Replaces one member of one group of the store's converted exe.json.
void set_exe_value(GameData& data, const char* group, const char* key, qint64 value)
{
    // value() returns a copy of the group object, so the edited copy must be written back below or
    // the change is lost; JSON numbers are stored as double.
    QJsonObject values = data.exe_data_json.value(QLatin1String(group)).toObject();
    values[QLatin1String(key)] = static_cast<double>(value);
    data.exe_data_json[QLatin1String(group)] = values;
}

// Writes the low 16 bits little-endian, e.g. 0x300 becomes 0x00 then 0x03; there is no bounds
// check, so pos + 1 must lie inside bytes.
void put16(QByteArray& bytes, qint64 pos, qint64 value)
{
    bytes[pos] = static_cast<char>(value & 0xFF);
    bytes[pos + 1] = static_cast<char>((value >> 8) & 0xFF);
}

} // namespace

// Each slot whose name ends in _data supplies rows to the test slot of the same name without that
// suffix.
class SectionExeFileTest : public QObject {
    Q_OBJECT

private slots:
    void english_executable_at_the_resource_positions();
    void french_executable_takes_the_french_shifts();
    void language_byte_data();
    void language_byte();
    void scan_header_counts_from_the_file_start();
    void draw_header_skips_the_empty_entries();
    void empty_text_keeps_its_terminator();
    void msd_holds_the_edited_texts();
    void unknown_msd_type_gives_the_card_names();
    void table_past_the_end_of_the_file_is_empty();
    void bad_executable_is_refused_data();
    void bad_executable_is_refused();
};

void SectionExeFileTest::english_executable_at_the_resource_positions()
{
    GameData& data = english_data();
    const ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    const QByteArray bytes = fixture.bytes();
    SectionExeFile exe(data, bytes);

    QCOMPARE(exe.get_lang(), LangType::ENGLISH);
    QVERIFY(exe.is_lang_detected());
    QVERIFY(exe.is_lang_confirmed());
    QCOMPARE(exe.get_name(), QStringLiteral(".Exe"));

    const QStringList names{"Ignored start data", "Draw text", "Card menu data", "Ignored data",
                            "Card misc text data", "Card game data", "Card name", "Scan text"};
    // The eight sections always come in this fixed order with ids 0 to 7.
    QCOMPARE(int(exe.get_section_list().size()), 8);
    for (int id = 0; id < 8; ++id) {
        QCOMPARE(exe.get_section_list()[id]->get_id(), id);
        QCOMPARE(exe.get_section_list()[id]->get_name(), names[id]);
    }
    // Section 0 covers everything from the file start up to the draw text table.
    QCOMPARE(exe.get_section_list()[0]->get_size(), int(fixture.draw_text_start()));
    QCOMPARE(exe.get_section_list()[2]->get_size(), 111 * 8); // card_info holds the card back too
    // The card game section fills exactly the gap up to the card name table.
    QCOMPARE(exe.get_section_list()[5]->get_size(), int(fixture.card_name_start() - fixture.card_game_start()));

    QCOMPARE(texts_of(exe.get_section_draw_text().get_text_list()), strings_of(fixture.draw_texts));
    QCOMPARE(texts_of(exe.get_section_card_misc_text().get_text_list()), strings_of(fixture.card_misc_texts));
    QCOMPARE(texts_of(exe.get_section_card_name().get_text_list()), strings_of(fixture.card_names));
    QCOMPARE(texts_of(exe.get_section_scan_text().get_text_list()), strings_of(fixture.scan_texts));
    // The text lists carry their section's id and name, which the translator shows.
    QCOMPARE(exe.get_section_scan_text().get_text_section().get_id(), 7);
    QCOMPARE(exe.get_section_card_name().get_text_section().get_name(), QStringLiteral("Card name"));

    // Unedited, each .msd holds the tables' texts, one terminator each, header from the file start.
    const struct {
        MsdType type;
        QList<QByteArray> texts;
    } expected[] = {{MsdType::SCAN_TEXT, fixture.scan_texts}, {MsdType::CARD_NAME, fixture.card_names}, {MsdType::CARD_TEXT, fixture.card_misc_texts}, {MsdType::DRAW_POINT, fixture.draw_texts}};
    for (const auto& [type, texts] : expected) {
        const testsupport::MsdContent msd = testsupport::read_msd(exe.produce_msd(type));
        QCOMPARE(msd.texts, texts);
        // The header holds one 4-byte entry per text, counted from the file start, so the first
        // text begins right after it: three texts would give 12.
        QCOMPARE(msd.header.value(0), 4 * texts.size());
    }
    QCOMPARE(exe.update_data_hex(), bytes); // the executable's own bytes are never rebuilt
}

void SectionExeFileTest::french_executable_takes_the_french_shifts()
{
    QTemporaryDir folder;
    const QByteArray json = testsupport::exe_json_with_french_shift(
        testsupport::read_file("Quillane/Resources/json/exe.json"), FrenchShift::CARD, FrenchShift::CARD_TEXT,
        FrenchShift::SCAN, FrenchShift::DRAW);
    // The edited exe.json goes into a temporary copy of the resource folder, and the GameData
    // built from that path reads it there.
    QVERIFY(testsupport::copy_quillane_folder(folder.path(), json));
    GameData data(folder.path());
    data.load_exe_data();
    data.load_card_data();

    ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json, LangType::FRENCH);
    // Card name 3 is changed before the bytes are built, so the name comparison below checks that
    // the parsed names follow the fixture's contents.
    fixture.card_names[3] = zt("Fr{in}ch");
    QCOMPARE(fixture.card_name_start(), 0x875074 + FrenchShift::CARD);
    QCOMPARE(fixture.card_text_start(), 0x874B58 + FrenchShift::CARD_TEXT);
    SectionExeFile exe(data, fixture.bytes());

    QCOMPARE(exe.get_lang(), LangType::FRENCH);
    QVERIFY(exe.is_lang_detected());
    // French is detected but never confirmed; only a detected English byte is confirmed.
    QVERIFY(!exe.is_lang_confirmed());
    QCOMPARE(exe.get_section_draw_text().get_own_offset(), 0x7921E4 + FrenchShift::DRAW);
    QCOMPARE(exe.get_section_list()[2]->get_own_offset(), 0x796508 + FrenchShift::CARD);
    QCOMPARE(exe.get_section_card_misc_text().get_own_offset(), 0x874B58 + FrenchShift::CARD_TEXT);
    QCOMPARE(exe.get_section_list()[5]->get_own_offset(), 0x874D00 + FrenchShift::CARD);
    QCOMPARE(exe.get_section_card_name().get_own_offset(), 0x875074 + FrenchShift::CARD);
    QCOMPARE(exe.get_section_scan_text().get_own_offset(), 0x14838D4 + FrenchShift::SCAN);
    QCOMPARE(texts_of(exe.get_section_card_name().get_text_list()), strings_of(fixture.card_names));
    QCOMPARE(texts_of(exe.get_section_card_misc_text().get_text_list()), strings_of(fixture.card_misc_texts));
    QCOMPARE(texts_of(exe.get_section_draw_text().get_text_list()), strings_of(fixture.draw_texts));
    QCOMPARE(texts_of(exe.get_section_scan_text().get_text_list()), strings_of(fixture.scan_texts));

    // An English executable under the same resource file is read at the English positions.
    SectionExeFile english(data, ExeFixture::standard(data, data.exe_data_json).bytes());
    // The same shifted resources give the unshifted position here, so the shifts apply only when
    // the language byte reads French.
    QCOMPARE(english.get_section_card_name().get_own_offset(), 0x875074);
    QVERIFY(english.is_lang_confirmed());
}

// Each row gives a language byte, the language expected and whether it counts as detected;
// undetected bytes fall back to ENGLISH.
void SectionExeFileTest::language_byte_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<LangType>("lang");
    QTest::addColumn<bool>("detected");
    QTest::newRow("english") << 0x38 << LangType::ENGLISH << true;
    QTest::newRow("german") << 0xA8 << LangType::GERMAN << true;
    QTest::newRow("spanish") << 0x80 << LangType::SPANISH << true;
    QTest::newRow("italian") << 0xB8 << LangType::ITALIAN << true;
    QTest::newRow("english with the Eidos patch") << 0x28 << LangType::ENGLISH << false;
    QTest::newRow("zero") << 0x00 << LangType::ENGLISH << false;
    QTest::newRow("FF") << 0xFF << LangType::ENGLISH << false;
}

void SectionExeFileTest::language_byte()
{
    QFETCH(int, byte);
    QFETCH(LangType, lang);
    QFETCH(bool, detected);
    GameData& data = english_data();
    ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    fixture.lang_byte = static_cast<quint8>(byte);
    OutputCapture log;
    SectionExeFile exe(data, fixture.bytes());
    const QString lines = log.text();
    QCOMPARE(exe.get_lang(), lang);
    QCOMPARE(exe.is_lang_detected(), detected);
    // Confirmation holds only for a detected English byte.
    QCOMPARE(exe.is_lang_confirmed(), lang == LangType::ENGLISH && detected);
    // The warning carries the byte in decimal, e.g. 0x28 logs "value: 40", and appears exactly
    // when the byte is not detected.
    QCOMPARE(lines.contains(QStringLiteral("Unexpected language, value: %1").arg(byte)), !detected);
}

void SectionExeFileTest::scan_header_counts_from_the_file_start()
{
    GameData data;
    data.load_exe_data();
    data.load_card_data();
    set_exe_value(data, "scan_data_offset", "nb_offset", 3);
    ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    // Header of 3 × 4 = 12 bytes, so the offsets are 12, 12 + 10 = 22 and 22 + 4 = 26.
    fixture.scan_texts = {zt("abcdefghi"), zt("abc"), zt("abcdef")}; // 10, 4 and 7 bytes
    SectionExeFile exe(data, fixture.bytes());

    const QByteArray msd = exe.produce_msd(MsdType::SCAN_TEXT);
    QByteArray expected;
    for (const int offset : {12, 22, 26})
        expected += QByteArray::fromHex(QByteArray::number(offset, 16).rightJustified(2, '0')) + QByteArray(3, '\0');
    expected += fixture.scan_texts[0] + fixture.scan_texts[1] + fixture.scan_texts[2];
    // 12 header bytes plus 10 + 4 + 7 = 21 text bytes.
    QCOMPARE(msd.size(), 12 + 21);
    QCOMPARE(msd, expected);
}

void SectionExeFileTest::draw_header_skips_the_empty_entries()
{
    GameData data;
    data.load_exe_data();
    data.load_card_data();
    set_exe_value(data, "draw_text_offset", "nb_offset", 3);
    ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    QByteArray bytes = fixture.bytes();
    // Table [0x0010, 0, 0x0018], counted from its start, two texts of 8 bytes from position 16.
    const qint64 start = fixture.draw_text_start();
    const QByteArray first = zt("Draw on"), second = zt("Stocked");
    put16(bytes, start, 0x10);
    put16(bytes, start + 2, 0);
    put16(bytes, start + 4, 0x18);
    // The 16 bytes at position 16 are where the entries 0x10 and 0x18 point.
    bytes.replace(start + 16, 16, first + second);
    SectionExeFile exe(data, bytes);

    // Capture starts after construction, so the size warning checked below comes from produce_msd.
    OutputCapture log;
    const testsupport::MsdContent msd = testsupport::read_msd(exe.produce_msd(MsdType::DRAW_POINT));
    // The zero entry is dropped: two 4-byte entries make an 8-byte header, and the 8-byte first
    // text puts the second at 16.
    QCOMPARE(msd.header, (QList<qint64>{8, 16}));
    QCOMPARE(msd.texts, (QList<QByteArray>{first, second}));
    QVERIFY(log.text().contains(
        "Unexpected diff size between offset list (size:3) and text list (size:2) for msd type: DRAW_POINT"));
    // The table itself now follows its texts directly: [6, 0, 14].
    QCOMPARE(exe.get_section_draw_text().get_offset_section().get_all_offset(), (QList<qint64>{6, 0, 14}));
}

void SectionExeFileTest::empty_text_keeps_its_terminator()
{
    GameData data;
    data.load_exe_data();
    data.load_card_data();
    set_exe_value(data, "scan_data_offset", "nb_offset", 3);
    ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    // The empty piece adds no bytes, so the second and third entries share offset 3.
    fixture.scan_texts = {zt("ab"), QByteArray(), zt("cd")}; // entries 0, 3, 3
    SectionExeFile exe(data, fixture.bytes());
    // Text 0 is emptied after parsing, making two empty texts in the list.
    exe.get_section_scan_text().get_text_list()[0]->set_str(QString());

    const testsupport::MsdContent msd = testsupport::read_msd(exe.produce_msd(MsdType::SCAN_TEXT));
    // Each empty text still takes one terminator byte: 12, then 12 + 1 = 13, then 14.
    QCOMPARE(msd.header, (QList<qint64>{12, 13, 14}));
    QCOMPARE(msd.texts, (QList<QByteArray>{QByteArray(1, '\0'), QByteArray(1, '\0'), zt("cd")}));
    QCOMPARE(strings_of(msd.texts), (QStringList{"", "", "cd"}));
}

void SectionExeFileTest::msd_holds_the_edited_texts()
{
    GameData& data = english_data();
    const ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    SectionExeFile exe(data, fixture.bytes());
    // Each edit lands in a different table, and index 159 needs the scan table to hold at least
    // 160 texts.
    exe.get_section_draw_text().get_text_list()[2]->set_str(QStringLiteral("You found a hidden draw point!\\nDraw?"));
    exe.get_section_card_name().get_text_list()[0]->set_str(QStringLiteral("Geezard{in}"));
    exe.get_section_card_misc_text().get_text_list()[3]->set_str(QStringLiteral("x"));
    exe.get_section_scan_text().get_text_list()[159]->set_str(QStringLiteral("Last {Squall} scan"));

    const struct {
        MsdType type;
        const FF8TextList* texts;
    } tables[] = {{MsdType::DRAW_POINT, &exe.get_section_draw_text().get_text_list()},
                  {MsdType::CARD_NAME, &exe.get_section_card_name().get_text_list()},
                  {MsdType::CARD_TEXT, &exe.get_section_card_misc_text().get_text_list()},
                  {MsdType::SCAN_TEXT, &exe.get_section_scan_text().get_text_list()}};
    for (const auto& [type, texts] : tables) {
        const testsupport::MsdContent msd = testsupport::read_msd(exe.produce_msd(type));
        QCOMPARE(strings_of(msd.texts), texts_of(*texts));
        // One header entry per text in the edited list, so edits never change the entry count.
        QCOMPARE(msd.header.size(), qsizetype(texts->size()));
    }
}

void SectionExeFileTest::unknown_msd_type_gives_the_card_names()
{
    GameData& data = english_data();
    SectionExeFile exe(data, ExeFixture::standard(data, data.exe_data_json).bytes());
    OutputCapture log;
    // 9 is cast to MsdType without naming any enumerator shown here; produce_msd logs the warning
    // and falls back to the card name output.
    const QByteArray msd = exe.produce_msd(static_cast<MsdType>(9));
    QVERIFY(log.text().contains("Unknown msd type"));
    QCOMPARE(msd, exe.produce_msd(MsdType::CARD_NAME));
}

void SectionExeFileTest::table_past_the_end_of_the_file_is_empty()
{
    GameData& data = english_data();
    const ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    // The file ends right where the scan table would begin.
    const QByteArray bytes = fixture.bytes().left(fixture.scan_start());
    OutputCapture log;
    SectionExeFile exe(data, bytes);
    QVERIFY(log.text().contains("Scan text: position 0x14838D4 lies past the end of the file"));
    QVERIFY(exe.get_section_scan_text().get_text_list().empty());
    QCOMPARE(exe.produce_msd(MsdType::SCAN_TEXT), QByteArray());
    // Tables before the cut are still read in full, 110 card names against the 111 entries of card
    // data.
    QCOMPARE(int(exe.get_section_card_name().get_text_list().size()), 110);
}

// Each row pairs a fault tag with a fragment that the ValueError message must contain.
void SectionExeFileTest::bad_executable_is_refused_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("too short for the language byte") << "short"
                                                     << "too short (4102 bytes) to hold the language byte";
    QTest::newRow("card name past the end of the file") << "name"
                                                        << "\"Card name\" at 0x875074: entry 5 holds offset";
    QTest::newRow("card text past its table's room") << "misc"
                                                     << "\"Card misc text data\" at 0x874B58: entry 1";
    QTest::newRow("card text count larger than its room") << "count"
                                                          << "the data ends inside the table";
    QTest::newRow("scan offset past the end of the file") << "scan"
                                                          << "\"Scan text\" at 0x14838D4: entry 159";
}

void SectionExeFileTest::bad_executable_is_refused()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    GameData& data = english_data();
    const ExeFixture fixture = ExeFixture::standard(data, data.exe_data_json);
    // "short" cuts to 0x1006 = 4102 bytes; "name" points entry 5, after the 2-byte count, at
    // 0x300, beyond the 0x200 bytes kept; "misc" points entry 1 at the card game start; "count"
    // sets the misc count to 0x300; "scan" points entry 159 at 0x2000.
    QByteArray bytes = fixture.bytes();
    if (fault == "short")
        bytes = bytes.left(0x1006);
    else if (fault == "name") {
        // The name table runs to the end of the file: cut the file shortly after it.
        bytes = bytes.left(fixture.card_name_start() + 0x200);
        put16(bytes, fixture.card_name_start() + 2 + 2 * 5, 0x300);
    } else if (fault == "misc")
        put16(bytes, fixture.card_text_start() + 2 + 2 * 1, fixture.card_game_start() - fixture.card_text_start());
    else if (fault == "count")
        put16(bytes, fixture.card_text_start(), 0x300);
    else if (fault == "scan")
        put16(bytes, fixture.scan_start() + 2 * 159, 0x2000);
    // Construction must throw; QFAIL is reached only if it returns, and exceptions other than
    // ValueError leave the test uncaught.
    try {
        SectionExeFile exe(data, bytes);
        QFAIL("the executable was accepted");
    } catch (const ValueError& error) {
        // On a mismatch the full message is printed for diagnosis.
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

// Runs the tests under a QCoreApplication with no GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(SectionExeFileTest)
#include "sectionexefile_test.moc"

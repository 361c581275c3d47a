/*
 * Checks that KernelManager loads a kernel image built by build_kernel from a KernelLayout,
 * exposes 57 sections with each text section linked to its data section, and writes the image back
 * with build_bytes. Edits made through a text section's text list must move later text offsets and
 * later header entries by exactly the change in length, while entries without a text keep their FF
 * FF marker. Malformed images are refused with a ValueError whose message names the reason. A
 * failed load or a failed save leaves the loaded model and the file on disk as they were.
 */
#include "kernel/kernelmanager.h"
#include "translatortestutil.h"

#include "quillaneerrors.h"

#include <QtTest>

using namespace kernelfixture;
using namespace translatortest;

// Registers KernelLayout with the meta-type system so it can be a QTest data column in the
// data-driven round-trip test.
Q_DECLARE_METATYPE(kernelfixture::KernelLayout)

namespace {

// Data section 1 (Battle commands, 2 texts per record) has its texts in section 32; section 7
// (Characters, 1 text per record) in section 38; section 11 has records without texts.
constexpr int COMMANDS = 1;
constexpr int COMMAND_TEXT = 32;
constexpr int CHARACTERS = 7;
constexpr int CHARACTER_NAMES = 38;
constexpr int NO_TEXT_DATA = 11;

// Returns the section at id as a ListFF8Text; id must name a text section (COMMAND_TEXT or
// CHARACTER_NAMES here), or the dynamic_cast yields null before the dereference.
ListFF8Text& text_section(KernelManager& manager, int id)
{
    return *dynamic_cast<ListFF8Text*>(manager.section_list()[id].get());
}

// Builds a manager on the game data and loads bytes into it; a ValueError from load_bytes reaches
// the caller, so tests use it only with bytes they expect to load.
KernelManager loaded(const QByteArray& bytes)
{
    KernelManager manager(game_data());
    manager.load_bytes(bytes);
    return manager;
}

} // namespace

// Each slot builds its kernel with build_kernel, so sizes, header starts and text offsets are
// checked against the values recorded in KernelFile rather than against fixed numbers.
class KernelManagerTest : public QObject {
    Q_OBJECT

private slots:
    void unedited_file_is_written_back_byte_for_byte_data();
    void unedited_file_is_written_back_byte_for_byte();
    void lengthening_a_text_moves_later_offsets();
    void entry_without_text_stays_ff_ff();
    void emptied_text_keeps_its_own_offset();
    void filler_is_dropped_and_later_sections_move();
    void bad_file_is_refused_data();
    void bad_file_is_refused();
    void failed_load_keeps_the_loaded_file();
    void too_long_texts_stop_the_save_before_writing();
};

void KernelManagerTest::unedited_file_is_written_back_byte_for_byte_data()
{
    QTest::addColumn<KernelLayout>("layout");
    // The default layout is the plain case that the other rows vary.
    QTest::newRow("generated texts") << KernelLayout{};
    // Records 0 and 8 of the characters section get no text, the commands section gets an empty
    // text and one holding a literal backslash-n, sections 11 and 1 get bytes after their records,
    // and first_entry is all ones; a load and save must keep every one of these unchanged.
    KernelLayout special;
    special.no_text[CHARACTERS] = {0, 8};
    special.texts[COMMANDS] = {zt(""), zt("Fire\\nline two"), zt("Squall")};
    special.trailing[NO_TEXT_DATA] = QByteArray("\x00\xff\x12", 3);
    special.trailing[COMMANDS] = QByteArray("\xff\xff", 2);
    special.first_entry = 0xFFFFFFFF;
    QTest::newRow("FF FF, empty texts, bytes after the records") << special;
    KernelLayout shared;
    // Two fields pointing at the same text: the first reads as empty and keeps sharing the offset.
    shared.texts[COMMANDS] = {QByteArray(), zt("Shared")};
    QTest::newRow("shared offsets") << shared;
}

void KernelManagerTest::unedited_file_is_written_back_byte_for_byte()
{
    QFETCH(KernelLayout, layout);
    const KernelFile file = build_kernel(game_data(), layout);
    KernelManager manager = loaded(file.bytes);
    // One header section plus 56 sections; the lengthening test checks header entries 1 through 56
    // against KernelFile::starts.
    QCOMPARE(int(manager.section_list().size()), 57);
    QCOMPARE(manager.section_list()[0]->get_type(), SectionType::KERNEL_HEADER);
    // The commands text section must be linked to the commands data section, whose records hold
    // the offsets that text_offset reads.
    QCOMPARE(text_section(manager, COMMAND_TEXT).get_section_data_linked(), manager.section_list()[COMMANDS].get());
    QCOMPARE(manager.build_bytes(), file.bytes);
}

void KernelManagerTest::lengthening_a_text_moves_later_offsets()
{
    const KernelFile file = build_kernel(game_data());
    KernelManager manager = loaded(file.bytes);
    ListFF8Text& texts = text_section(manager, COMMAND_TEXT);
    QCOMPARE(texts.get_text_from_id(3), generated_text(COMMANDS, 3));
    // Two characters longer; the checks below expect this to add exactly two bytes to the saved
    // file.
    texts.get_text_list()[3]->set_str(generated_text(COMMANDS, 3) + "ab");
    const QByteArray saved = manager.build_bytes();

    QCOMPARE(saved.size(), file.bytes.size() + 2);
    QCOMPARE(header_entry(saved, 0), header_entry(file.bytes, 0));
    // Sections up to COMMAND_TEXT keep their start because the edit lies inside section 32; for
    // example entry 32 must still read starts[32] while entry 33 must read starts[33] + 2.
    for (int k = 1; k <= 56; ++k)
        QCOMPARE(header_entry(saved, k), file.starts[k] + (k > COMMAND_TEXT ? 2 : 0));
    const QList<qint64> before = file.offsets[COMMANDS];
    // Fields 0 to 3 keep their offsets because text 3 still starts where it did; only texts after
    // it move, so field 4 must read before[4] + 2.
    for (int field = 0; field < before.size(); ++field)
        QCOMPARE(text_offset(game_data(), saved, COMMANDS, field), before[field] + (field > 3 ? 2 : 0));

    // Reading the saved bytes again must show the longer text and text 4 still starting on its own
    // first byte.
    KernelManager reread = loaded(saved);
    QCOMPARE(text_section(reread, COMMAND_TEXT).get_text_from_id(3), generated_text(COMMANDS, 3) + "ab");
    QCOMPARE(text_section(reread, COMMAND_TEXT).get_text_from_id(4), generated_text(COMMANDS, 4));
}

void KernelManagerTest::entry_without_text_stays_ff_ff()
{
    KernelLayout layout;
    // Records 0 and 8 of the characters section are written without a text, so their offset is FF
    // FF.
    layout.no_text[CHARACTERS] = {0, 8};
    const KernelFile file = build_kernel(game_data(), layout);
    KernelManager manager = loaded(file.bytes);
    ListFF8Text& names = text_section(manager, CHARACTER_NAMES);
    // A record without a text reads as fixed-empty with size 0 and refuses any new string with
    // ValueError, so it can never gain a text.
    QVERIFY(names.get_text_list()[0]->is_fixed_empty());
    QCOMPARE(names.get_text_list()[0]->get_size(), 0);
    QVERIFY_THROWS_EXCEPTION(ValueError, names.get_text_list()[0]->set_str("Squall"));
    names.get_text_list()[1]->set_str("Zell Dincht");
    const QByteArray saved = manager.build_bytes();
    // Field 1 is at offset 0 because field 0 has no text, and field 9 moves by the size change of
    // text 1 because field 8 has no text either; if "Zell Dincht" encodes three bytes longer than
    // the generated name, field 9 lands three bytes later.
    QCOMPARE(text_offset(game_data(), saved, CHARACTERS, 0), 0xFFFF);
    QCOMPARE(text_offset(game_data(), saved, CHARACTERS, 1), 0);
    QCOMPARE(text_offset(game_data(), saved, CHARACTERS, 8), 0xFFFF);
    QCOMPARE(text_offset(game_data(), saved, CHARACTERS, 9),
             file.offsets[CHARACTERS][9] + zt("Zell Dincht").size() - zt(generated_text(CHARACTERS, 1)).size());
}

void KernelManagerTest::emptied_text_keeps_its_own_offset()
{
    const KernelFile file = build_kernel(game_data());
    KernelManager manager = loaded(file.bytes);
    ListFF8Text& texts = text_section(manager, COMMAND_TEXT);
    texts.get_text_list()[2]->set_str("");
    // set_str("") leaves a size of 1 because the terminator stays, unlike the fixed-empty entries
    // of records without a text.
    QCOMPARE(texts.get_text_list()[2]->get_size(), 1);
    const QByteArray saved = manager.build_bytes();
    // The emptied text keeps a lone terminator, so the next text does not take its place.
    QCOMPARE(text_offset(game_data(), saved, COMMANDS, 3), text_offset(game_data(), saved, COMMANDS, 2) + 1);
    KernelManager reread = loaded(saved);
    // The emptied text reads back as a null QString and text 3 is still found, so nothing slid
    // into slot 2.
    QCOMPARE(text_section(reread, COMMAND_TEXT).get_text_from_id(2), QString());
    QCOMPARE(text_section(reread, COMMAND_TEXT).get_text_from_id(3), generated_text(COMMANDS, 3));
}

void KernelManagerTest::filler_is_dropped_and_later_sections_move()
{
    KernelLayout layout;
    // Only the first commands text is given: "hello" with its terminator and then three zero bytes
    // of filler before the next text.
    layout.texts[COMMANDS] = {zt("hello") + QByteArray(3, '\0')};
    const KernelFile file = build_kernel(game_data(), layout);
    const QByteArray saved = loaded(file.bytes).build_bytes();
    // The three filler bytes are not written back: section 32 keeps its start, while the next
    // section and text 1 of the commands start three bytes earlier.
    QCOMPARE(saved.size(), file.bytes.size() - 3);
    QCOMPARE(header_entry(saved, COMMAND_TEXT), file.starts[COMMAND_TEXT]);
    QCOMPARE(header_entry(saved, COMMAND_TEXT + 1), file.starts[COMMAND_TEXT + 1] - 3);
    QCOMPARE(text_offset(game_data(), saved, COMMANDS, 1), file.offsets[COMMANDS][1] - 3);
}

void KernelManagerTest::bad_file_is_refused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const KernelFile file = build_kernel(game_data());
    // Returns a copy of the file with header entry k replaced by value, written as four
    // little-endian bytes at 4 * k; for example value 0x12345678 becomes 78 56 34 12.
    auto with_entry = [&](int k, qint64 value) {
        QByteArray bytes = file.bytes;
        for (int i = 0; i < 4; ++i)
            bytes[4 * k + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    QTest::newRow("shorter than its header") << file.bytes.left(100) << "shorter than the kernel header";
    QTest::newRow("empty file") << QByteArray() << "shorter than the kernel header";
    QTest::newRow("header offset past the end") << with_entry(40, file.bytes.size() + 1) << "outside the file";
    // Entry 3 set 4 bytes before section 2's start puts section 3 ahead of section 2; moving
    // section 2's start 200 bytes on leaves it 200 bytes fewer for its records.
    QTest::newRow("sections out of order") << with_entry(3, file.starts[2] - 4) << "out of order";
    QTest::newRow("data section too short for its records") << with_entry(2, file.starts[2] + 200) << "records";

    KernelLayout unterminated;
    // translate_str_to_hex gives the encoded text without the terminator that zt adds.
    unterminated.texts[COMMANDS] = {game_data().translate_str_to_hex("abc"), zt("def")};
    QTest::newRow("text without terminator") << build_kernel(game_data(), unterminated).bytes << "no terminator";

    // A code byte after the terminator: read with the text (zeros are dropped), it would take the
    // terminator written after it as its parameter and read back as another text.
    KernelLayout open_code;
    open_code.texts[COMMANDS] = {zt("abc") + QByteArray("\x16"), zt("def")};
    QTest::newRow("text ending in a code without its parameter") << build_kernel(game_data(), open_code).bytes
                                                                 << "without its parameter byte";

    QByteArray past = file.bytes;
    // Overwrites bytes 2 and 3 of the commands section so a text offset there lies beyond the end
    // of the commands text section.
    past[file.starts[COMMANDS] + 2] = '\xF0';
    past[file.starts[COMMANDS] + 3] = '\x7F';
    QTest::newRow("text offset past its section") << past << "past the end of the section";

    QByteArray backwards = file.bytes;
    // Zeroing bytes 8 and 9 of the commands section sets a later text offset to 0, below the
    // offsets before it.
    backwards[file.starts[COMMANDS] + 8] = 0;
    backwards[file.starts[COMMANDS] + 9] = 0;
    QTest::newRow("text offsets out of order") << backwards << "out of order";
}

void KernelManagerTest::bad_file_is_refused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    KernelManager manager(game_data());
    try {
        manager.load_bytes(bytes);
        QFAIL("the file was accepted");
    } catch (const ValueError& error) {
        QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
    }
    // A fresh manager whose first load failed must hold no sections at all, so no partly built
    // model is left behind.
    QVERIFY(manager.section_list().empty());
}

void KernelManagerTest::failed_load_keeps_the_loaded_file()
{
    const KernelFile file = build_kernel(game_data());
    KernelManager manager = loaded(file.bytes);
    // The truncated reload throws, and the model from the first load must still be in use and save
    // to the original bytes.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.load_bytes(file.bytes.left(300)));
    QCOMPARE(manager.build_bytes(), file.bytes);
}

void KernelManagerTest::too_long_texts_stop_the_save_before_writing()
{
    QTemporaryDir dir;
    const KernelFile file = build_kernel(game_data());
    // put_file writes the kernel into the temporary directory, so the refused save has an existing
    // file that must stay untouched.
    const QString path = put_file(dir, "kernel.bin", file.bytes);
    KernelManager manager(game_data());
    manager.load_file(path);
    ListFF8Text& texts = text_section(manager, COMMAND_TEXT);
    // Texts of 40000 and 30000 characters make save_file throw ValueError, and the file on disk
    // must still hold the original bytes.
    texts.get_text_list()[0]->set_str(QString(40000, 'a'));
    texts.get_text_list()[1]->set_str(QString(30000, 'b'));
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.save_file(path));
    QCOMPARE(testsupport::read_file(path), file.bytes);

    // Shortened again, the same model saves.
    texts.get_text_list()[1]->set_str("b");
    manager.save_file(path);
    KernelManager reread(game_data());
    reread.load_file(path);
    QCOMPARE(text_section(reread, COMMAND_TEXT).get_text_from_id(0), QString(40000, 'a'));
}

QTEST_GUILESS_MAIN(KernelManagerTest)
#include "kernelmanager_test.moc"

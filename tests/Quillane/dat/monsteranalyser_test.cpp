/*
 * Tests MonsterAnalyser, which takes a monster file's bytes with load_bytes or load_file_data,
 * decodes them with analyse_loaded_data against GameData, and builds them back with
 * build_file_bytes or write_data_to_file. One GameData with the reference lists is loaded in
 * initTestCase and shared by every slot, and files are built from a MonsterFixture whose fields
 * each test changes. The tests cover byte-exact round trips, repair notes, the decoding of the
 * header, record, texts and AI commands, animation sequences, how AI blocks are ended with stops,
 * command list edits, values refused on write and files refused as garbage.
 */
#include "monsteranalyser.h"

#include "commandbytes.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "outputcapture.h"
#include "testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

using testsupport::command_bytes;
using testsupport::hex;
using testsupport::MonsterFixture;

using testsupport::read_file;

namespace {

void load_reference_lists(GameData& game_data)
{
    // Both lists are needed before analysing; the same helper prepares the reduced GameData in
    // unknown_op_codes.
    game_data.load_ai_reference_data();
    game_data.load_stat_data();
}

void write_file(const QString& path, const QByteArray& bytes)
{
    // The QFile closes when it is destroyed at return, so the bytes are on disk before the test
    // reads the file back.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using Mutation = std::function<void(MonsterAnalyser&)>;

} // namespace

Q_DECLARE_METATYPE(MonsterFixture)
Q_DECLARE_METATYPE(Mutation)

class MonsterAnalyserTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase; every test uses it through gd().
    std::unique_ptr<GameData> m_game_data;

    GameData& gd() { return *m_game_data; }

    // Turns readable text into the game's byte form, so fixture texts and names match what the
    // decoder expects.
    QByteArray encode(const QString& text) { return gd().translate_str_to_hex(text); }

    void load(MonsterAnalyser& monster, const QByteArray& bytes, const QString& name = QStringLiteral("c0m001.dat"))
    {
        // Two steps: load_bytes stores the raw file under the given name, and analyse_loaded_data
        // decodes it.
        monster.load_bytes(bytes, name);
        monster.analyse_loaded_data(gd());
    }

    MonsterFixture sample() { return MonsterFixture::sample(encode(QStringLiteral("Bite Bug"))); }

private slots:
    void initTestCase()
    {
        m_game_data = std::make_unique<GameData>(QStringLiteral("Quillane"));
        load_reference_lists(*m_game_data);
    }

    // ---- Load then write gives back the same bytes ----

    void roundtrip_data()
    {
        QTest::addColumn<MonsterFixture>("fixture");
        const MonsterFixture base = sample();
        QTest::newRow("sample") << base;

        MonsterFixture bare = base;
        bare.sequences.clear();
        bare.battle_texts.clear();
        // A monster with no sequences and no battle texts must also give back its bytes unchanged.
        QTest::newRow("no sequences, no texts") << bare;

        MonsterFixture one_text = base;
        one_text.battle_texts = {encode(QStringLiteral("Hello"))};
        QTest::newRow("one text, table zero-filled") << one_text;

        MonsterFixture empty_middle = base;
        empty_middle.battle_texts = {encode(QStringLiteral("A")), QByteArray(), encode(QStringLiteral("B"))};
        QTest::newRow("empty text between two texts") << empty_middle;

        MonsterFixture name24 = base;
        name24.record.name = encode(QStringLiteral("Abcdefghijklmnopqrstuvw"));
        QTest::newRow("name of 23 bytes fills the field with its terminator") << name24;

        MonsterFixture code = base;
        // if RANDOM(2) == 0 jump 5 { prepareAnim 3 } jump 0, then the fill the writer adds.
        code.ai_blocks[1] = hex("02 02 02 00 00 00 05 00  05 03  23 00 00  00 00 00");
        code.ai_blocks[2] = testsupport::padded_block(hex("01 01  05 07  0d 09"));
        code.ai_blocks[3] = hex("23 f4 ff 00");
        QTest::newRow("code with if, jumps and parameters") << code;

        MonsterFixture other_sections = base;
        other_sections.unknown_section4 = QByteArray(17, '\x44');
        other_sections.unknown_section10 = QByteArray(3, '\x10');
        other_sections.texture = QByteArray(5000, '\x7f');
        other_sections.battle_nb_sub = 7;
        // These sections are copied as they are, so any content and sizes must come back byte for
        // byte, and the sub-section count is kept as loaded.
        QTest::newRow("copied sections and sub-section count kept") << other_sections;
    }

    void roundtrip()
    {
        QFETCH(MonsterFixture, fixture);
        const QByteArray bytes = fixture.build();
        MonsterAnalyser monster(gd());
        load(monster, bytes);
        QVERIFY(monster.is_loaded());
        QCOMPARE(monster.build_file_bytes(gd()).toHex(), bytes.toHex());
        // A second write again takes the header words from the file as loaded.
        QCOMPARE(monster.build_file_bytes(gd()).toHex(), bytes.toHex());
    }

    // A repair that changes the saved bytes is named when the file is loaded, and only then.
    void repairs_are_named_data()
    {
        QTest::addColumn<MonsterFixture>("fixture");
        QTest::addColumn<QString>("note"); // empty: the file saves back unchanged
        const MonsterFixture base = sample();
        QTest::newRow("clean file") << base << QString();

        MonsterFixture skipped = base;
        skipped.ai_blocks[1] = hex("05 03 50 00");
        QTest::newRow("op code byte 80") << skipped
                                         << QStringLiteral("unknown op code byte 80 at byte 2 of AI code block 1 (Enemy turn) skipped");
        MonsterFixture ff = base;
        ff.ai_blocks[0] = hex("c8 00 00 00");
        QTest::newRow("op code byte 200") << ff << QStringLiteral("unknown op code byte 200 at byte 0 of AI code block 0");

        // if ... jump 1: lands on the print inside the block.
        MonsterFixture near = base;
        near.ai_blocks[3] = testsupport::padded_block(hex("02 0a 03 00 04 00 01 00  01 01"));
        // An empty note means no repair: the file saves back unchanged.
        QTest::newRow("jump inside its block") << near << QString();
        MonsterFixture far = base;
        far.ai_blocks[3] = testsupport::padded_block(hex("02 0a 03 00 04 00 20 00"));
        QTest::newRow("jump past its block")
            << far << QStringLiteral("a forward jump in AI code block 3 (Death) lands past the end of its block");

        MonsterFixture long_text = base;
        long_text.battle_texts = {QByteArray(150, '\x25')};
        QTest::newRow("text of 150 bytes") << long_text
                                           << QStringLiteral("battle text 0 has no end within 100 bytes and is cut there");
        MonsterFixture full_text = base;
        full_text.battle_texts = {QByteArray(100, '\x25'), QByteArray(3, '\x26')};
        // Exactly 100 bytes is still within the limit, so no note; the 150-byte text of the row
        // above is cut.
        QTest::newRow("text of exactly 100 bytes") << full_text << QString();

        // The whole 24-byte field, its last byte a code whose parameter (and terminator) is missing.
        MonsterFixture open_name = base;
        open_name.record.name = QByteArray(23, '\x25') + '\x07';
        QTest::newRow("name ending in a code without its parameter")
            << open_name << QStringLiteral("the monster name ends in the code {x07} without its parameter byte, which is dropped");
        MonsterFixture closed_name = base;
        closed_name.record.name = QByteArray(21, '\x25') + QByteArray("\x07\x30", 2);
        // Here the code is followed by its parameter, so nothing is dropped.
        QTest::newRow("name ending in a code with its parameter") << closed_name << QString();
    }

    void repairs_are_named()
    {
        QFETCH(MonsterFixture, fixture);
        QFETCH(QString, note);
        const QByteArray bytes = fixture.build();
        MonsterAnalyser monster(gd());
        OutputCapture capture;
        load(monster, bytes);
        const QString message = monster.repaired_form_message();
        if (note.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(monster.build_file_bytes(gd()).toHex(), bytes.toHex());
            return;
        }
        QVERIFY2(message.startsWith(QStringLiteral("this file will be saved in a repaired form: ")), qPrintable(message));
        QVERIFY2(message.contains(note), qPrintable(message));
        // A named repair must change the saved bytes.
        QVERIFY(monster.build_file_bytes(gd()) != bytes);
        // The repair stays: the repaired file loads without any further note.
        MonsterAnalyser again(gd());
        load(again, monster.build_file_bytes(gd()));
        QVERIFY2(again.repair_notes().isEmpty(), qPrintable(again.repaired_form_message()));
    }

    void bytes_beyond_file_size_are_dropped()
    {
        MonsterFixture fixture = sample();
        const QByteArray clean = fixture.build();
        // Bytes after the file size recorded in the header are not part of the last section and
        // are not written back.
        fixture.trailing = QByteArray("JUNKJUNK");
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        QCOMPARE(monster.section_raw_data[11], fixture.texture);
        QCOMPARE(monster.build_file_bytes(gd()).toHex(), clean.toHex());
    }

    void write_and_reload_through_files()
    {
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("c0m012.dat"));
        const QString out = dir.filePath(QStringLiteral("out.dat"));
        const QByteArray bytes = sample().build();
        write_file(in, bytes);
        MonsterAnalyser monster(gd());
        monster.load_file_data(in, gd());
        monster.analyse_loaded_data(gd());
        // origin_file_name keeps the file name only, without its folder.
        QCOMPARE(monster.origin_file_name, QStringLiteral("c0m012.dat"));
        monster.write_data_to_file(gd(), out);
        QCOMPARE(read_file(out), bytes);

        // A file that cannot be read leaves the loaded monster as it was.
        QVERIFY_THROWS_EXCEPTION(FileNotFoundError, monster.load_file_data(dir.filePath("missing.dat"), gd()));
        QVERIFY(monster.is_loaded());
        QCOMPARE(monster.origin_file_name, QStringLiteral("c0m012.dat"));
    }

    // ---- Decoding ----

    void decodes_header_and_record()
    {
        const MonsterFixture fixture = sample();
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        const QVector<QByteArray> sections = fixture.sections();

        // Positions start at 0 and each one is where the previous section ends, so the file size
        // equals the sum of the sizes.
        QCOMPARE(monster.header_data.nb_section, 11);
        QCOMPARE(monster.header_data.section_pos.size(), 12);
        qint64 position = 0;
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(monster.header_data.section_pos[i], position);
            QCOMPARE(monster.section_raw_data[i], sections[i]);
            position += sections[i].size();
        }
        QCOMPARE(monster.header_data.file_size, position);

        const InfoStat& info = monster.info_stat_data;
        QCOMPARE(info.monster_name.get_str(), QStringLiteral("Bite Bug"));
        QCOMPARE(info.hp, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(info.eva, (QList<int>{61, 62, 63, 64}));
        QCOMPARE(info.abilities_low.size(), 16);
        QCOMPARE(info.abilities_med[1], (AbilityEntry{4, 2, 3}));
        QCOMPARE(info.med_lvl, 20);
        QCOMPARE(info.high_lvl, 40);
        QCOMPARE(info.card, (QList<int>{1, 2, 3}));
        QCOMPARE(info.devour, (QList<int>{4, 5, 6}));
        QCOMPARE(info.extra_xp, 0x1234);
        QCOMPARE(info.xp, 0xBEEF);
        QCOMPARE(info.high_lvl_drop[3], (DrawEntry{35, 3}));
        QCOMPARE(info.padding, 7);
        QCOMPARE(info.ap, 3);
        QCOMPARE(info.renzokuken[7], 0x701);
        QCOMPARE(info.elem_def.mid(0, 3), (QList<int>{900, -100, -1650}));
        QCOMPARE(info.status_def.first(), -100);
        QCOMPARE(info.status_def.last(), 19 * 13 - 100);
        // The stored byte is a share of 255: 128 gives 128 × 100 / 255 = 50.196…, and 255 gives
        // the 100 that drop_rate shows.
        QVERIFY(qAbs(info.mug_rate - 50.19607843137255) < 1e-9);
        QCOMPARE(info.drop_rate, 100.0);

        // 0x05: the first and third names of the list set.
        const ByteFlags& flags = info.byte_flag_0;
        QCOMPARE(flags.bits.size(), 8);
        QCOMPARE(flags.value(QStringLiteral("byte0_zz1")), 1);
        QCOMPARE(flags.value(QStringLiteral("byte0_zz2")), 0);
        QCOMPARE(flags.value(QStringLiteral("byte0_zz3")), 1);
        QCOMPARE(info.byte_flag_1.value(QStringLiteral("Auto-Protect")), 1);
        QCOMPARE(info.byte_flag_2.value(QStringLiteral("Diablos-missed")), 1);
        QCOMPARE(info.byte_flag_2.value(QStringLiteral("IncreaseSurpriseRNG")), 1);

        const BattleScript& script = monster.battle_script_data;
        QCOMPARE(script.battle_nb_sub, 3);
        QCOMPARE(script.offset_ai_sub, 16);
        QCOMPARE(script.text_offset, (QList<int>{0, 4}));
        QCOMPARE(script.battle_text.size(), 2);
        QCOMPARE(script.battle_text[1].get_data_hex(), QByteArray("\x28\x29\x00", 3));
        QCOMPARE(script.offset_init_code, 20);
        QCOMPARE(script.offset_ennemy_turn, 24);
        // The list holds six entries though only five blocks are used; the sixth stays empty.
        QCOMPARE(script.ai_data.size(), 6);
        QVERIFY(script.ai_data[5].isEmpty());
        QCOMPARE(script.ai_data[0].size(), 4);
    }

    void decodes_texts()
    {
        MonsterFixture fixture = sample();
        fixture.battle_texts = {encode(QStringLiteral("A")), QByteArray(), encode(QStringLiteral("B"))};
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        const QList<FF8Text>& texts = monster.battle_script_data.battle_text;
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts[0].get_str(), QStringLiteral("A"));
        QCOMPARE(texts[1].get_str(), QString());
        QCOMPARE(texts[2].get_str(), QStringLiteral("B"));

        // The zero-filled table of a monster without texts: no texts at all.
        fixture.battle_texts = {QByteArray()};
        load(monster, fixture.build());
        // A table holding one empty text counts as no texts, not as one empty text.
        QVERIFY(monster.battle_script_data.battle_text.isEmpty());

        // A text without terminator is cut after 100 bytes.
        fixture.battle_texts = {QByteArray(150, '\x25')};
        load(monster, fixture.build());
        QCOMPARE(monster.battle_script_data.battle_text.size(), 1);
        QCOMPARE(monster.battle_script_data.battle_text[0].get_size(), MonsterAnalyser::MAX_MONSTER_SIZE_TXT_IN_BATTLE + 1);
    }

    void commands_chain_the_if_context_and_see_the_monster()
    {
        MonsterFixture fixture = sample();
        // if last attack's command type == Item; if last attack's id == 5; print text 1
        fixture.ai_blocks[1] = testsupport::padded_block(hex("02 0a 03 00 04 00 00 00  02 0a 04 00 05 00 00 00  01 01"));
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        const CommandList& block = monster.battle_script_data.ai_data[1];
        // The if context runs on from one if to the next within the block.
        QCOMPARE(block[0].get_current_if_type(), CurrentIfType::ITEM);
        QCOMPARE(block[1].get_current_if_type(), CurrentIfType::ITEM);
        const QString item5 = gd().item_data_json.value("items").toArray().at(5).toObject().value("name").toString();
        QVERIFY(!item5.isEmpty());
        // Because the context is ITEM, id 5 is shown as the name of item 5 from the game data.
        QVERIFY2(block[1].get_text(false).contains(item5), qPrintable(block[1].get_text(false)));
        // The next block starts again without context.
        QCOMPARE(monster.battle_script_data.ai_data[2][0].get_current_if_type(), CurrentIfType::NONE);

        // Commands read the monster's own texts, also after an edit.
        QVERIFY(block[2].get_text(false).contains(monster.battle_script_data.battle_text[1].get_str()));
        monster.battle_script_data.battle_text[1].set_str(QStringLiteral("Edited"));
        // A copied command still reads the monster's texts as they are now, so after set_op_code
        // it shows the edited text.
        CommandAnalyser print = block[2];
        print.set_op_code({1});
        QVERIFY2(print.get_text(false).contains(QStringLiteral("Edited")), qPrintable(print.get_text(false)));
    }

    void unknown_op_codes()
    {
        // From 64 up an unknown byte is skipped.
        MonsterFixture fixture = sample();
        fixture.ai_blocks[0] = hex("50 05 03 00");
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        QCOMPARE(monster.battle_script_data.ai_data[0].size(), 2);
        QCOMPARE(monster.battle_script_data.ai_data[0][0].get_id(), 5);

        // Below 64 every op code must be known.
        GameData partial(QStringLiteral("Quillane"));
        load_reference_lists(partial);
        QJsonArray ops = partial.ai_data_json.value("op_code_info").toArray();
        for (qsizetype i = 0; i < ops.size(); ++i)
            if (ops[i].toObject().value("op_code").toInt() == 5)
                ops.removeAt(i--);
        partial.ai_data_json.insert("op_code_info", ops);
        MonsterAnalyser strict(partial);
        strict.load_bytes(fixture.build(), QStringLiteral("c0m005.dat"));
        OutputCapture capture;
        try {
            strict.analyse_loaded_data(partial);
            QFAIL("no GarbageFileError");
        } catch (const GarbageFileError& error) {
            // Below 64 an op code missing from the list makes the file garbage, and the message
            // names the op code.
            QVERIFY2(error.message().contains(QStringLiteral("op code 5")), qPrintable(error.message()));
        }
        QVERIFY(capture.text().contains(QStringLiteral("Garbage file c0m005.dat")));
        QVERIFY(!strict.is_loaded());
    }

    // ---- Sequences ----

    void sequence_storage_order()
    {
        // Offsets 0 (id 0), 40 (id 1), 8 (id 2) in a section of 60 bytes.
        QByteArray section = hex("0300 0000 2800 0800");
        // Filler bytes 8 to 59 all differ, so each sequence's slice can be recognised.
        for (int i = 8; i < 60; ++i)
            section.append(static_cast<char>(i));
        MonsterFixture fixture = sample();
        fixture.raw_sections[5] = section;
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        const QList<SeqAnimEntry>& entries = monster.seq_animation_data.seq_animation_data;
        QCOMPARE(monster.seq_animation_data.nb_anim_seq, 3);
        QCOMPARE(monster.seq_animation_data.seq_anim_offset, (QList<int>{0, 40, 8}));
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].id, 0);
        QVERIFY(entries[0].data.isEmpty());
        // Entries are ordered by offset: id 2 at 8 takes the 32 bytes up to offset 40, and id 1 at
        // 40 the 20 bytes up to the section's end at 60, while offset 0 gives no data.
        QCOMPARE(entries[1].id, 2);
        QCOMPARE(entries[1].data, section.mid(8, 32));
        QCOMPARE(entries[2].id, 1);
        QCOMPARE(entries[2].data, section.mid(40, 20));
        const QByteArray written = monster.build_file_bytes(gd());
        QCOMPARE(written.toHex(), fixture.build().toHex());
        // Writing leaves the stored offsets as they were.
        QCOMPARE(monster.seq_animation_data.seq_animation_data[2].offset, 40);
    }

    void model_animation_count_data()
    {
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QList<qint64>>("offsets");
        QTest::newRow("three animations") << hex("03000000 10000000 20000000 30000000 aabb") << qint64(3)
                                          << QList<qint64>{0x10, 0x20, 0x30};
        // The count is kept as read, but only the offsets that are present are listed.
        QTest::newRow("count past the offsets") << hex("05000000 10000000") << qint64(5) << QList<qint64>{0x10};
        QTest::newRow("empty section") << QByteArray() << qint64(0) << QList<qint64>{};
        // A section shorter than the 4 bytes of a count gives 0 and no offsets.
        QTest::newRow("shorter than a count") << hex("0300") << qint64(0) << QList<qint64>{};
    }

    // Section 3 is read for its count (shown in the workbook) and copied byte for byte on write.
    void model_animation_count()
    {
        QFETCH(QByteArray, section);
        QFETCH(qint64, count);
        QFETCH(QList<qint64>, offsets);
        MonsterFixture fixture = sample();
        fixture.model_animation = section;
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        QCOMPARE(monster.model_animation_data.nb_animation, count);
        QCOMPARE(monster.model_animation_data.animation_offset, offsets);
        // build_file_bytes copies section 3 as loaded, so a count changed in memory has no effect
        // on the bytes.
        monster.model_animation_data.nb_animation = 99; // what a workbook import may store
        QCOMPARE(monster.build_file_bytes(gd()).toHex(), fixture.build().toHex());
    }

    void sequences_sharing_an_offset()
    {
        MonsterFixture fixture = sample();
        fixture.raw_sections[5] = hex("0300 0800 0800 0a00  aaaa bbbb");
        MonsterAnalyser monster(gd());
        load(monster, fixture.build());
        const QList<SeqAnimEntry>& entries = monster.seq_animation_data.seq_animation_data;
        QCOMPARE(entries.size(), 3);
        // Both ids at offset 8 get the same data, up to the next different offset at 10.
        QCOMPARE(entries[0].id, 1); // the later id first
        QCOMPARE(entries[1].id, 0);
        QCOMPARE(entries[0].data, hex("aaaa"));
        QCOMPARE(entries[1].data, hex("aaaa"));
        QCOMPARE(entries[2].data, hex("bbbb"));
    }

    void insert_sorted_with_zeros_data()
    {
        QTest::addColumn<QList<int>>("list");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("expected");
        // Zeros keep their place and are skipped when searching; a value goes before the first
        // non-zero that is equal or larger, and at the end if there is none. {10, 0, 20} with 15
        // gives {10, 0, 15, 20}.
        QTest::newRow("empty") << QList<int>{} << 5 << QList<int>{5};
        QTest::newRow("zero appended") << QList<int>{10, 20} << 0 << QList<int>{10, 20, 0};
        QTest::newRow("zeros keep their place") << QList<int>{10, 0, 20} << 15 << QList<int>{10, 0, 15, 20};
        QTest::newRow("before a zero-led run") << QList<int>{0, 10} << 5 << QList<int>{0, 5, 10};
        QTest::newRow("largest appended") << QList<int>{10, 0} << 30 << QList<int>{10, 0, 30};
        QTest::newRow("equal goes first") << QList<int>{10, 20} << 10 << QList<int>{10, 10, 20};
    }

    void insert_sorted_with_zeros()
    {
        QFETCH(QList<int>, list);
        QFETCH(int, value);
        QFETCH(QList<int>, expected);
        QCOMPARE(MonsterAnalyser::insert_sorted_with_zeros(list, value), expected);
        // The list passed in is changed in place as well as returned.
        QCOMPARE(list, expected);
    }

    // ---- Stop normalisation ----

    void update_stop_data()
    {
        QTest::addColumn<QByteArray>("commands"); // op id, then parameters, command by command
        QTest::addColumn<QByteArray>("expected");
        // Every result has a length that is a multiple of 4: an empty block becomes four zero
        // bytes, and 7 bytes become 8.
        QTest::newRow("empty block") << QByteArray() << hex("00000000");
        QTest::newRow("one stop") << hex("00") << hex("00000000");
        QTest::newRow("trailing stops collapse") << hex("0503 00 00 00") << hex("0503 0000");
        // Here the result gets one more stop than the commands given, 12 bytes in all.
        QTest::newRow("if jumping past the end") << hex("02 02 02 00 00 00 02 00  0503  00")
                                                 << hex("02 02 02 00 00 00 02 00  0503  00 00");
        QTest::newRow("forward jump") << hex("23 0a 00") << hex("23 0a 00") + QByteArray(13, '\0');
        // Only jumps forward cause filling; a jump backward leaves just the padding to 4 bytes.
        QTest::newRow("backward jump ignored") << hex("23 f4 ff") << hex("23 f4 ff 00");
        QTest::newRow("one stop short of a multiple of 4") << hex("0503 0504 0506 00") << hex("0503 0504 0506 00 00");
    }

    void update_stop()
    {
        QFETCH(QByteArray, commands);
        QFETCH(QByteArray, expected);
        MonsterAnalyser monster(gd());
        load(monster, sample().build());
        const auto table = AIOpcodeTable::for_game_data(gd());
        CommandList list;
        // The op code table gives each command's parameter count, so p moves on by the op byte
        // plus its parameters.
        for (qsizetype p = 0; p < commands.size();) {
            const int op = static_cast<uint8_t>(commands[p]);
            const int size = table->find_op(op)->size;
            QList<int> params;
            for (int b = 1; b <= size; ++b)
                params.append(static_cast<uint8_t>(commands[p + b]));
            list.append(monster.make_command(gd(), op, params, static_cast<int>(list.size())));
            p += 1 + size;
        }
        CommandList& result = monster.update_stop_on_list(gd(), list);
        // The same list is changed in place and returned by reference.
        QCOMPARE(&result, &list);
        QCOMPARE(command_bytes(list).toHex(), expected.toHex());
        // After stops are added or removed, line_index still counts up by one from command to
        // command.
        for (qsizetype i = 1; i < list.size(); ++i)
            QCOMPARE(list[i].line_index, list[i - 1].line_index + 1);
    }

    void write_normalises_every_block()
    {
        MonsterAnalyser monster(gd());
        load(monster, sample().build());
        CommandList& block = monster.battle_script_data.ai_data[1];
        block.clear();
        block.append(monster.make_command(gd(), 5, {3}));
        const QByteArray written = monster.build_file_bytes(gd());
        // Building the file also normalises the block held in memory, not just the bytes written.
        QCOMPARE(command_bytes(monster.battle_script_data.ai_data[1]).toHex(), QByteArray("05030000"));
        MonsterAnalyser reloaded(gd());
        load(reloaded, written);
        QCOMPARE(command_bytes(reloaded.battle_script_data.ai_data[1]).toHex(), QByteArray("05030000"));
        // The unused sixth entry stays empty after a reload.
        QVERIFY(reloaded.battle_script_data.ai_data[5].isEmpty());
    }

    // ---- Command list edits ----

    void insert_append_remove()
    {
        MonsterAnalyser monster(gd());
        load(monster, sample().build());
        CommandList& block = monster.battle_script_data.ai_data[0]; // four stops
        monster.insert_command(0, monster.make_command(gd(), 5, {1}));
        // Tracing the block of four stops: the call above puts 0501 at the front, -1 inserts
        // before the last stop, and 99 appends after it, giving 0501 00 00 00 0502 00 0503, and
        // append_command then adds 0504.
        monster.insert_command(0, monster.make_command(gd(), 5, {2}), -1);
        monster.insert_command(0, monster.make_command(gd(), 5, {3}), 99);
        monster.append_command(0, monster.make_command(gd(), 5, {4}));
        QCOMPARE(command_bytes(block).toHex(), QByteArray("05010000000502000503 0504").replace(" ", ""));
        // -1 removes the last command, 0504, and 0 the first, 0501, leaving six commands.
        monster.remove_command(0, -1);
        monster.remove_command(0, 0);
        QCOMPARE(command_bytes(block).toHex(), QByteArray("000000050200 0503").replace(" ", ""));
        // With six commands, 6 and -7 are out of range either way, and block 6 does not exist.
        QVERIFY_THROWS_EXCEPTION(IndexError, monster.remove_command(0, 6));
        QVERIFY_THROWS_EXCEPTION(IndexError, monster.remove_command(0, -7));
        QVERIFY_THROWS_EXCEPTION(IndexError, monster.append_command(6, monster.make_command(gd(), 0, {})));

        // Decoding the battle script again drops the edits.
        monster.analyze_battle_script_section(gd());
        QCOMPARE(command_bytes(monster.battle_script_data.ai_data[0]).toHex(), QByteArray("00000000"));
    }

    // ---- Writing refuses what does not fit ----

    void rates_round_half_to_even_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("byte");
        // The byte is rate × 255 / 100 rounded half to even: 50 gives 127.5, which becomes 128; 30
        // gives 76.5, which becomes 76; 100 gives 255.
        QTest::newRow("50 %") << 50.0 << 128;
        QTest::newRow("30 %") << 30.0 << 76;
        QTest::newRow("100 %") << 100.0 << 255;
        QTest::newRow("0 %") << 0.0 << 0;
    }

    void rates_round_half_to_even()
    {
        QFETCH(double, rate);
        QFETCH(int, byte);
        MonsterAnalyser monster(gd());
        load(monster, sample().build());
        monster.info_stat_data.mug_rate = rate;
        monster.info_stat_data.drop_rate = rate;
        monster.build_file_bytes(gd());
        const QByteArray& record = monster.section_raw_data[MonsterAnalyser::SECTION_INFO_STAT];
        // The info stat record is 380 bytes, with the mug rate at byte 332 and the drop rate at
        // 333.
        QCOMPARE(record.size(), 380);
        QCOMPARE(static_cast<uint8_t>(record[332]), byte);
        QCOMPARE(static_cast<uint8_t>(record[333]), byte);
    }

    void values_that_do_not_fit_data()
    {
        QTest::addColumn<Mutation>("mutation");
        QTest::addColumn<QString>("field");
        // Each row breaks one value so it no longer fits its place in the file, and the error must
        // name that field.
        QTest::newRow("stat byte 256") << Mutation([](MonsterAnalyser& m) { m.info_stat_data.hp[0] = 256; })
                                       << QStringLiteral("hp[0]");
        QTest::newRow("missing stat value") << Mutation([](MonsterAnalyser& m) { m.info_stat_data.str.removeLast(); })
                                            << QStringLiteral("str holds 3 values");
        QTest::newRow("elemental defence 905")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.elem_def[2] = 905; }) << QStringLiteral("elem_def[2]");
        QTest::newRow("status defence 156")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.status_def[0] = 156; }) << QStringLiteral("status_def[0]");
        QTest::newRow("xp 65536") << Mutation([](MonsterAnalyser& m) { m.info_stat_data.xp = 65536; }) << QStringLiteral("xp");
        QTest::newRow("ability id 70000")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.abilities_high[4].id = 70000; })
            << QStringLiteral("abilities_high[4].id");
        QTest::newRow("mug rate over 100 %")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.mug_rate = 100.1; }) << QStringLiteral("mug_rate");
        QTest::newRow("negative drop rate")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.drop_rate = -1; }) << QStringLiteral("drop_rate");
        QTest::newRow("flag value 2")
            << Mutation([](MonsterAnalyser& m) { m.info_stat_data.byte_flag_1.set_value(QStringLiteral("Fly"), 2); })
            << QStringLiteral("byte_flag_1");
        QTest::newRow("name of 24 bytes without terminator")
            << Mutation([](MonsterAnalyser& m) {
                   // 24 characters fill the whole field and leave no room for the terminator.
                   m.info_stat_data.monster_name.set_str(QStringLiteral("Abcdefghijklmnopqrstuvwx"));
               })
            << QStringLiteral("monster_name");
        QTest::newRow("repeated sequence id") << Mutation([](MonsterAnalyser& m) {
            m.seq_animation_data.seq_animation_data[1].id = m.seq_animation_data.seq_animation_data[2].id;
        }) << QStringLiteral("seq_animation_data");
        QTest::newRow("command parameter 300") << Mutation([](MonsterAnalyser& m) {
            // make_command needs a GameData, which the lambda reaches through the monster name
            // because it has no access to the test's own.
            m.battle_script_data.ai_data[2].prepend(m.make_command(m.info_stat_data.monster_name.game_data(), 5, {300}));
        }) << QStringLiteral("ai_data[2][0]");
        QTest::newRow("commands after the five blocks") << Mutation([](MonsterAnalyser& m) {
            m.battle_script_data.ai_data[5].append(m.make_command(m.info_stat_data.monster_name.game_data(), 0, {}));
        }) << QStringLiteral("ai_data[5]");
    }

    void values_that_do_not_fit()
    {
        QFETCH(Mutation, mutation);
        QFETCH(QString, field);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c0m001.dat"));
        write_file(path, QByteArray("OLD"));
        MonsterAnalyser monster(gd());
        load(monster, sample().build());
        // The write must be refused before anything changes: the file still holds "OLD" and the
        // sections stay as they were.
        const QList<QByteArray> sections_before = monster.section_raw_data;
        mutation(monster);
        try {
            monster.write_data_to_file(gd(), path);
            QFAIL("no ValueError");
        } catch (const ValueError& error) {
            QVERIFY2(error.message().contains(field), qPrintable(error.message()));
        }
        QCOMPARE(read_file(path), QByteArray("OLD"));
        QCOMPARE(monster.section_raw_data, sections_before);
    }

    void ai_sub_section_always_follows_the_header()
    {
        // A loaded file whose AI sub-section sits 4 bytes further: rebuilt right after the header,
        // with its offset word saying so.
        const MonsterFixture fixture = sample();
        QByteArray script = fixture.battle_script_bytes();
        // Four zero bytes go in after the first 16 and the low byte of words 1 to 3 is raised by
        // 4, so the offsets still point at the same data, now 4 bytes further on.
        QByteArray shifted = script.left(16) + QByteArray(4, '\0') + script.mid(16);
        for (int word = 1; word < 4; ++word) {
            const quint32 value = static_cast<quint32>(static_cast<uint8_t>(shifted[4 * word])) + 4;
            shifted[4 * word] = static_cast<char>(value);
        }
        MonsterFixture moved = fixture;
        moved.raw_sections[8] = shifted;
        MonsterAnalyser monster(gd());
        OutputCapture capture;
        load(monster, moved.build());
        // The loaded offset is 16 + 4 = 20; on write the sub-section goes back to 16, matching the
        // unshifted fixture byte for byte.
        QCOMPARE(monster.battle_script_data.offset_ai_sub, 20);
        QCOMPARE(monster.build_file_bytes(gd()).toHex(), fixture.build().toHex());
        QVERIFY(capture.text().contains(QStringLiteral("moved from offset 20 to 16")));
    }

    // ---- Garbage ----

    void garbage_files_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        MonsterFixture ten = sample();
        ten.nb_section = 10;
        // Only a file of 11 sections is accepted, so 10 makes it garbage.
        QTest::newRow("10 sections") << ten.build();
        QTest::newRow("header cut short") << hex("0b000000 34000000");
        QTest::newRow("empty file") << QByteArray();

        QByteArray past_end = sample().build();
        past_end[4 + 4 * 8] = '\xff'; // section 9 starts far away
        past_end[4 + 4 * 8 + 1] = '\xff';
        QTest::newRow("section past the end") << past_end;

        MonsterFixture short_record = sample();
        // The record section is too short to hold the record.
        short_record.raw_sections[7] = QByteArray(10, '\0');
        QTest::newRow("record past the end of the file") << short_record.build();

        MonsterFixture bad_sequence = sample();
        // The sequence offset lies beyond the end of its section.
        bad_sequence.raw_sections[5] = hex("0100 ff00");
        QTest::newRow("sequence past its section") << bad_sequence.build();

        MonsterFixture bad_script = sample();
        QByteArray script = bad_script.battle_script_bytes();
        script[16 + 8] = '\x7f'; // third AI block starts after the texts
        bad_script.raw_sections[8] = script;
        QTest::newRow("AI block outside its section") << bad_script.build();
    }

    void garbage_files()
    {
        QFETCH(QByteArray, bytes);
        MonsterAnalyser monster(gd());
        load(monster, sample().build()); // a good monster first: a failed load must not keep it
        monster.load_bytes(bytes, QStringLiteral("c0m010.dat"));
        OutputCapture capture;
        // GarbageFileError is an IndexError, as daterrors_test checks, so catching IndexError
        // takes it in.
        QVERIFY_THROWS_EXCEPTION(IndexError, monster.analyse_loaded_data(gd()));
        QVERIFY(capture.text().contains(QStringLiteral("Garbage file c0m010.dat")));
        QVERIFY(!monster.is_loaded());
        // A refused file also clears the monster decoded before it, so no old data can be written
        // under the new name.
        QVERIFY(monster.info_stat_data.hp.isEmpty());
        QVERIFY(monster.battle_script_data.ai_data.isEmpty());
        QVERIFY_THROWS_EXCEPTION(QuillaneError, monster.build_file_bytes(gd()));
    }

    void garbage_file_error_kind()
    {
        MonsterFixture ten = sample();
        ten.nb_section = 10;
        MonsterAnalyser monster(gd());
        monster.load_bytes(ten.build(), QStringLiteral("c0m010.dat"));
        OutputCapture capture;
        try {
            monster.analyse_loaded_data(gd());
            QFAIL("no GarbageFileError");
        } catch (const GarbageFileError& error) {
            QVERIFY(error.message().startsWith(QStringLiteral("Garbage file c0m010.dat")));
        }
        // The console gets exactly one line, naming the file.
        QCOMPARE(capture.text(), QStringLiteral("Garbage file c0m010.dat\n"));
    }

    void nothing_loaded_is_not_written()
    {
        MonsterAnalyser monster(gd());
        // With nothing loaded there is nothing to build, so building throws.
        QVERIFY_THROWS_EXCEPTION(QuillaneError, monster.build_file_bytes(gd()));
        monster.load_bytes(sample().build(), QStringLiteral("c0m001.dat"));
        QVERIFY_THROWS_EXCEPTION(QuillaneError, monster.build_file_bytes(gd())); // not analysed yet
    }
};

QTEST_GUILESS_MAIN(MonsterAnalyserTest)
#include "monsteranalyser_test.moc"

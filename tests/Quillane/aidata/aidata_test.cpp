/*
 * Tests AIData's descriptor tables and its value codecs. The descriptor lists are checked to tile
 * their records end to end. Flag bytes decode to eight named bits and encode back. Elemental and
 * status defence values and rates map between bytes and values and back again. An encoder given a
 * value outside its range must throw a ValueError whose message begins with the field name. Every
 * access goes through the one instance that GameData also returns.
 */
#include "aidata.h"
#include "gamedata.h"
#include "quillaneerrors.h"

#include <QtTest>

class AIDataTest : public QObject {
    Q_OBJECT

private slots:
    void info_stat_descriptors_tile_the_record();
    void header_and_script_lists_cover_their_tables();
    void one_shared_instance();
    void flag_byte_decode();
    void flag_byte_round_trip();
    void flag_byte_refusals();
    void defence_decode_data();
    void defence_decode();
    void defence_round_trip();
    void rate_decode_data();
    void rate_decode();
    void rate_encode_data();
    void rate_encode();
    void out_of_range_refused_data();
    void out_of_range_refused();
};

// Walks the 37 descriptors, each of which must start where the one before it ended; their sizes
// add up to 380, which must equal SECTION_INFO_STAT_SIZE.
void AIDataTest::info_stat_descriptors_tile_the_record()
{
    const AIData& ai = AIData::instance();
    const auto& list = ai.SECTION_INFO_STAT_LIST_DATA;
    QCOMPARE(list.size(), 37);
    int expected_offset = 0;
    for (const FieldDescriptor& d : list) {
        QVERIFY2(d.offset == expected_offset, qPrintable(d.name));
        QVERIFY(d.size > 0);
        QVERIFY(d.byteorder == "little" || d.byteorder == "big");
        QVERIFY(!d.pretty_name.isEmpty());
        expected_offset += d.size;
    }
    QCOMPARE(expected_offset, AIData::SECTION_INFO_STAT_SIZE);
    QCOMPARE(expected_offset, 380);

    // The template's key order is the file order; named descriptors are the ones of the list.
    QCOMPARE(ai.SECTION_INFO_STAT_DICT_KEYS.size(), 37);
    QCOMPARE(ai.SECTION_INFO_STAT_DICT_KEYS.first(), QStringLiteral("monster_name"));
    QCOMPARE(ai.SECTION_INFO_STAT_DICT_KEYS.last(), QStringLiteral("status_def"));
    QCOMPARE(ai.info_stat_descriptor("card"), ai.CARD_DATA);
    QCOMPARE(ai.CARD_DATA.pretty_name, QStringLiteral("Card data"));
    QCOMPARE(ai.DEVOUR_DATA.offset, 251);
    QVERIFY_THROWS_EXCEPTION(LookupError, ai.info_stat_descriptor("hp "));
    // Every key named in the misc, abilities and flag order lists must also exist in the record's
    // key list.
    for (const QString& key : ai.MISC_ORDER + ai.ABILITIES_HIGHNESS_ORDER + ai.BYTE_FLAG_LIST)
        QVERIFY2(ai.SECTION_INFO_STAT_DICT_KEYS.contains(key), qPrintable(key));
}

void AIDataTest::header_and_script_lists_cover_their_tables()
{
    const AIData& ai = AIData::instance();
    // Returns -1 on any gap or overlap between descriptors, otherwise the summed size: 16 bytes
    // for the header list and 20 for the AI offset list.
    auto total = [](const QList<FieldDescriptor>& list) {
        int offset = 0;
        for (const FieldDescriptor& d : list) {
            if (d.offset != offset)
                return -1;
            offset += d.size;
        }
        return offset;
    };
    QCOMPARE(total(ai.SECTION_BATTLE_SCRIPT_BATTLE_SCRIPT_HEADER_LIST_DATA), 16);
    QCOMPARE(total(ai.SECTION_BATTLE_SCRIPT_AI_OFFSET_LIST_DATA), 20);
    QCOMPARE(ai.SECTION_HEADER_FILE_SIZE.offset, 4 + 4 * 11);
    // AI_SECTION_LIST has one entry per AI offset descriptor.
    QCOMPARE(ai.AI_SECTION_LIST.size(), ai.SECTION_BATTLE_SCRIPT_AI_OFFSET_LIST_DATA.size());
    QCOMPARE(ai.AI_CODE_NAME_LIST.size(), 6);
    QCOMPARE(ai.COLOR, QStringLiteral("#0055ff"));
}

void AIDataTest::one_shared_instance()
{
    // Both accessors must return the same object, which is compared by address.
    QCOMPARE(&GameData::ai_data(), &AIData::instance());
}

void AIDataTest::flag_byte_decode()
{
    const AIData& ai = AIData::instance();
    for (const QString& field : ai.BYTE_FLAG_LIST) {
        const QStringList& names = ai.byte_flag_names(field);
        QCOMPARE(names.size(), 8);
        // 0x05 sets bits 0 and 2, so with bit 0 as the lowest bit exactly those two entries are 1,
        // each paired in order with its name from the list.
        const ByteFlags flags = AIData::decode_flag_byte(0x05, names);
        QCOMPARE(flags.bits.size(), 8);
        for (int bit = 0; bit < 8; ++bit) {
            QCOMPARE(flags.bits[bit].first, names[bit]);
            QCOMPARE(flags.bits[bit].second, (bit == 0 || bit == 2) ? 1 : 0);
        }
    }
    // 0x82 sets bits 1 and 7, so "Fly" and "Auto-Protect" must sit at those positions in the flag
    // 1 name list.
    const ByteFlags flags = AIData::decode_flag_byte(0x82, ai.SECTION_INFO_STAT_BYTE_FLAG_1_LIST_VALUE);
    QCOMPARE(flags.value("Fly"), 1);
    QCOMPARE(flags.value("Auto-Protect"), 1);
    QCOMPARE(flags.value("Immune NVPlus_Moins"), 0);
}

void AIDataTest::flag_byte_round_trip()
{
    const QStringList& names = AIData::instance().SECTION_INFO_STAT_BYTE_FLAG_2_LIST_VALUE;
    // Every byte from 0 to 255 must come back unchanged after a decode and an encode.
    for (int byte = 0; byte < 256; ++byte)
        QCOMPARE(int(AIData::encode_flag_byte(AIData::decode_flag_byte(byte, names), "byte_flag_2")), byte);
}

void AIDataTest::flag_byte_refusals()
{
    ByteFlags flags = AIData::decode_flag_byte(0, AIData::instance().SECTION_INFO_STAT_BYTE_FLAG_0_LIST_VALUE);
    // A bit may only hold 0 or 1. Setting 2 is accepted here, but encoding then throws a
    // ValueError that names both the field and the bit.
    flags.set_value("byte0_zz3", 2);
    try {
        AIData::encode_flag_byte(flags, "byte_flag_0");
        QFAIL("a flag value of 2 was accepted");
    } catch (const ValueError& error) {
        QVERIFY(error.message().contains("byte_flag_0"));
        QVERIFY(error.message().contains("byte0_zz3"));
    }
    QVERIFY_THROWS_EXCEPTION(LookupError, flags.set_value("no such bit", 1));
    // No name list exists for "byte_flag_4", so asking for one throws a LookupError.
    QVERIFY_THROWS_EXCEPTION(LookupError, AIData::instance().byte_flag_names("byte_flag_4"));
}

void AIDataTest::defence_decode_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("elem");
    QTest::addColumn<int>("status");
    // From these rows, elemental defence falls by 10 per byte from 900 (900 - 10 × 255 = -1650)
    // and status defence rises by 1 per byte from -100 (-100 + 255 = 155).
    QTest::newRow("0") << 0 << 900 << -100;
    QTest::newRow("100") << 100 << -100 << 0;
    QTest::newRow("255") << 255 << -1650 << 155;
}

void AIDataTest::defence_decode()
{
    QFETCH(int, byte);
    QFETCH(int, elem);
    QFETCH(int, status);
    QCOMPARE(AIData::decode_elem_def(byte), elem);
    QCOMPARE(AIData::decode_status_def(byte), status);
}

void AIDataTest::defence_round_trip()
{
    for (int byte = 0; byte < 256; ++byte) {
        QCOMPARE(int(AIData::encode_elem_def(AIData::decode_elem_def(byte))), byte);
        QCOMPARE(int(AIData::encode_status_def(AIData::decode_status_def(byte))), byte);
        // Rates round-trip for all 256 bytes too, so each byte's decoded percentage encodes back
        // to that same byte.
        QCOMPARE(int(AIData::encode_rate(AIData::decode_rate(byte), "mug_rate")), byte);
    }
    // Values between two steps floor towards the lower defence byte.
    QCOMPARE(int(AIData::encode_elem_def(895)), 0);
    QCOMPARE(int(AIData::encode_elem_def(899)), 0);
    QCOMPARE(int(AIData::encode_elem_def(-101)), 100);
}

void AIDataTest::rate_decode_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<double>("percentage");
    QTest::newRow("255") << 255 << 100.0;
    // A rate is the byte times 100 / 255: 128 gives 50.196…, and 255 gives exactly 100.
    QTest::newRow("128") << 128 << 50.19607843137255;
    QTest::newRow("0") << 0 << 0.0;
}

void AIDataTest::rate_decode()
{
    QFETCH(int, byte);
    QFETCH(double, percentage);
    QCOMPARE(AIData::decode_rate(byte), percentage);
}

void AIDataTest::rate_encode_data()
{
    QTest::addColumn<double>("percentage");
    QTest::addColumn<int>("byte");
    // Encoding multiplies by 2.55 and rounds half to even: 50 % gives 127.5, which rounds to 128,
    // and 30 % gives 76.5, which rounds to 76. 0.19 % gives 0.4845, which rounds down to 0.
    QTest::newRow("50 % -> 127.5 -> 128 (even)") << 50.0 << 128;
    QTest::newRow("30 % -> 76.5 -> 76 (even)") << 30.0 << 76;
    QTest::newRow("100 %") << 100.0 << 255;
    QTest::newRow("0 %") << 0.0 << 0;
    QTest::newRow("just under half a step") << 0.19 << 0;
}

void AIDataTest::rate_encode()
{
    QFETCH(double, percentage);
    QFETCH(int, byte);
    QCOMPARE(int(AIData::encode_rate(percentage, "mug_rate")), byte);
}

void AIDataTest::out_of_range_refused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<std::function<void()>>("encode");
    // Each row sits just past a bound that the earlier tests show to be valid: elemental defence
    // 900 to -1650, status defence -100 to 155, rate 0 to 100 (NaN included), bytes 0 to 255 and
    // u16 up to 65535.
    QTest::newRow("elem 905") << "elem_def" << std::function<void()>([] { AIData::encode_elem_def(905); });
    QTest::newRow("elem -1660") << "elem_def" << std::function<void()>([] { AIData::encode_elem_def(-1660); });
    QTest::newRow("status -101") << "status_def" << std::function<void()>([] { AIData::encode_status_def(-101); });
    QTest::newRow("status 156") << "status_def" << std::function<void()>([] { AIData::encode_status_def(156); });
    QTest::newRow("rate 100.3") << "drop_rate" << std::function<void()>([] { AIData::encode_rate(100.3, "drop_rate"); });
    QTest::newRow("rate -1") << "mug_rate" << std::function<void()>([] { AIData::encode_rate(-1, "mug_rate"); });
    QTest::newRow("rate nan") << "mug_rate" << std::function<void()>([] { AIData::encode_rate(qQNaN(), "mug_rate"); });
    QTest::newRow("byte 256") << "card" << std::function<void()>([] { AIData::encode_byte(256, "card"); });
    QTest::newRow("byte -1") << "ap" << std::function<void()>([] { AIData::encode_byte(-1, "ap"); });
    QTest::newRow("u16 65536") << "xp" << std::function<void()>([] { AIData::encode_u16(65536, "xp"); });
}

void AIDataTest::out_of_range_refused()
{
    QFETCH(QString, field);
    QFETCH(std::function<void()>, encode);
    try {
        encode();
        QFAIL("the value was accepted");
    } catch (const ValueError& error) {
        // The message must begin with the field name and a colon, for example "elem_def:".
        QVERIFY2(error.message().startsWith(field + ":"), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(AIDataTest)
#include "aidata_test.moc"

// The animation sequence decoder against the shipped anim_sequence_info.json: listings of the
// documented cases, sequences cut inside a command, unknown values, and a table lacking entries.
#include "sequenceanalyser.h"

#include "gamedata.h"
#include "outputcapture.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QTest>

using testsupport::hex;

namespace {

// Builds the table on the first call and hands the same heap object to every later call, so the
// shipped JSON is loaded once per run; tests that need a changed table start from a copy instead
// of editing it.
GameData& sequence_data()
{
    static GameData* data = [] {
        auto* loaded = new GameData(QStringLiteral("Quillane"));
        loaded->load_anim_sequence_data();
        return loaded;
    }();
    return *data;
}

QString listing(const GameData& game_data, const QByteArray& bytes)
{
    // Uses a default ModelAnimationData, so each expected text depends only on the bytes and the
    // sequence table.
    return SequenceAnalyser(game_data, ModelAnimationData{}, bytes).get_text();
}

// A copy of the table without the entries of `list` whose `key` is `value`.
GameData without_entry(const QString& list, const QString& key, int value)
{
    // Edits a copy rather than the shared instance returned by sequence_data.
    GameData copy = sequence_data();
    QJsonArray kept;
    // A missing list reads as an empty array, and toInt gives 0 for a missing key, so with value 0
    // entries lacking the key are dropped as well.
    for (const QJsonValue& item : copy.anim_sequence_data_json.value(list).toArray())
        if (item.toObject().value(key).toInt() != value)
            kept.append(item);
    // Replaces the whole list, creating it empty if the table never had it.
    copy.anim_sequence_data_json[list] = kept;
    return copy;
}

} // namespace

class SequenceAnalyserTest : public QObject {
    Q_OBJECT

private slots:
    void listing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        // No bytes give no lines at all, not even an empty one.
        QTest::newRow("empty sequence") << QByteArray() << QString();
        QTest::newRow("animation bytes 00 and 7F")
            << hex("00 7f")
            << QStringLiteral("00: Play animation 0x00 and wait for its last frame\n"
                              "7F: Play animation 0x7F and wait for its last frame\n");
        // The parameter byte is shown in hex in the prefix but as decimal 5 in the text.
        QTest::newRow("0x80 with its entry") << hex("80 05") << QStringLiteral("80 05: Step dynamic texture animation 5\n");
        QTest::newRow("undocumented op codes F4 and FF")
            << hex("f4 ff a2") << QStringLiteral("F4: Unknown\nFF: Unknown\nA2: End of sequence\n");
        // Traced: 05 is a one-byte animation; B8 reads sound 0x2A, which is 42, then flags 06,
        // which announce a mask byte 03 listed as channels 3.
        QTest::newRow("worked example 05 B8 2A 06 03")
            << hex("05 b8 2a 06 03")
            << QStringLiteral("05: Play animation 0x05 and wait for its last frame\n"
                              "B8 2A 06 03: Play sound 0:42 from the general list on channels 3 (fixed volume 128)\n");
        // Flags 00 bring no mask byte, so the channels read as 0 and the command ends after two
        // parameters.
        QTest::newRow("B8 without channel mask, attacker volume")
            << hex("b8 ff 00")
            << QStringLiteral("B8 FF 00: Play sound 0:255 from the general list on channels 0 "
                              "(volume from the attacker's position)\n");
        QTest::newRow("B5 with flags 01")
            << hex("b5 03 01 a2")
            << QStringLiteral("B5 03 01: Play own sound 3 on channels 0 (volume from the target's position)\n"
                              "A2: End of sequence\n");
        QTest::newRow("B6 sound id 7 or more")
            << hex("b6 07 02 0c")
            << QStringLiteral("B6 07 02 0C: Play own sound sound id >= 7 is unexpected, variant 2, on channels 12 "
                              "(volume from the attacker's position)\n");
        QTest::newRow("97 with mask")
            << hex("97 00 06 01")
            << QStringLiteral("97 00 06 01: Play actor sound on channels 1 (fixed volume 128)\n");
        // The list runs up to and including its FF, and its entry text is empty, leaving nothing
        // after the colon.
        QTest::newRow("99 list runs to its FF")
            << hex("99 01 02 ff 10")
            << QStringLiteral("99 01 02 FF: \n10: Play animation 0x10 and wait for its last frame\n");
        QTest::newRow("9F list of only the terminator") << hex("9f ff") << QStringLiteral("9F FF: Blink timeline\n");
        // 0x85 is shown in decimal as slot 133.
        QTest::newRow("C3 with 0x85 reads a scratch slot") << hex("c3 85") << QStringLiteral("C3 85: Set current value to scratch slot 133\n");
        QTest::newRow("C3 with a special value") << hex("c3 0b") << QStringLiteral("C3 0B: Set current value to special value 0x0B\n");
        QTest::newRow("E5 store into a named target")
            << hex("e5 0b e5 ff")
            << QStringLiteral("E5 0B: Store the current value into base sequence\n"
                              "E5 FF: Store the current value into scratch slot 255\n");
        // C1 FF and E6 80 read one signed byte each (-1, -128); ED 00 80 reads the low byte first,
        // giving 0x8000, which is -32768.
        QTest::newRow("signed and 16-bit parameters")
            << hex("c1 ff e6 80 ed 00 80")
            << QStringLiteral("C1 FF: Set current value to -1\nE6 80: Jump -128 bytes always\n"
                              "ED 00 80: Jump -32768 bytes always\n");
        QTest::newRow("named effects")
            << hex("a5 01 a8 0c")
            << QStringLiteral("A5 01: Trigger effect: GF\nA8 0C: Fade: reappear (0x0C)\n");

        // Cut inside a command: listed up to the last byte, never past it.
        QTest::newRow("cut before a parameter") << hex("05 80") << QStringLiteral("05: Play animation 0x05 and wait for its last frame\n80: (truncated)\n");
        // ED needs two operand bytes but only one is present.
        QTest::newRow("cut inside a 16-bit operand") << hex("ed 01") << QStringLiteral("ED 01: (truncated)\n");
        QTest::newRow("sound cut before its flags") << hex("b8 2a") << QStringLiteral("B8 2A: (truncated)\n");
        // Flags 06 promise a mask byte, so the command stays open until that byte arrives.
        QTest::newRow("sound cut before the mask its flags announce")
            << hex("b8 2a 06") << QStringLiteral("B8 2A 06: (truncated)\n");
        QTest::newRow("list without its FF") << hex("99 01 02") << QStringLiteral("99 01 02: (truncated)\n");
    }

    void listing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The qualified name calls the helper in the anonymous namespace, not this slot.
        QCOMPARE(::listing(sequence_data(), bytes), expected);
    }

    void unknown_values_are_shown_as_numbers_and_logged()
    {
        // The capture must be alive while the listing runs so the analyser's log lines land in it.
        OutputCapture capture;
        const QString text = ::listing(sequence_data(), hex("a5 09 a8 00"));
        const QString log = capture.text();
        // Values 9 and 0 have no table names, so they appear as bare decimal numbers.
        QCOMPARE(text, QStringLiteral("A5 09: Trigger effect: 9\nA8 00: Fade: 0\n"));
        // The log is printed on failure so the missing message can be checked by eye.
        QVERIFY2(log.contains(QStringLiteral("Param 9 for effect_id unexpected")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Param 0 for fade_effect_id unexpected")), qPrintable(log));
    }

    void op_code_without_entry_is_unknown()
    {
        // The shipped table documents 0x80; a table without it lists the byte as unknown.
        const GameData reduced = without_entry(QStringLiteral("op_code_info"), QStringLiteral("op_code"), 0x80);
        // Without its entry 0x80 no longer takes a parameter, so 05 is decoded as the next
        // command.
        QCOMPARE(::listing(reduced, hex("80 05")),
                 QStringLiteral("80: Unknown\n05: Play animation 0x05 and wait for its last frame\n"));
    }

    void missing_required_entries_are_lookup_errors_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("op code 0") << QStringLiteral("op_code_info") << QStringLiteral("op_code") << 0 << hex("05");
        // B8 with flags 00 needs the attacker-volume entry whose param_id is 0xFFFF.
        QTest::newRow("attacker volume") << QStringLiteral("sound_channel_flag") << QStringLiteral("param_id") << 0xFFFF
                                         << hex("b8 01 00");
        // E5 90 is not a named target and falls back to the scratch-slot text stored under
        // param_id 0x80.
        QTest::newRow("scratch slot text") << QStringLiteral("e5_special_params") << QStringLiteral("param_id") << 0x80
                                           << hex("e5 90");
    }

    void missing_required_entries_are_lookup_errors()
    {
        QFETCH(QString, list);
        QFETCH(QString, key);
        QFETCH(int, value);
        QFETCH(QByteArray, bytes);
        const GameData reduced = without_entry(list, key, value);
        // A required entry that is missing must raise LookupError rather than return partial text.
        QVERIFY_THROWS_EXCEPTION(LookupError, ::listing(reduced, bytes));
    }
};

// Runs every private slot under a QCoreApplication; the moc include supplies the Q_OBJECT code for
// a class declared in a .cpp.
QTEST_GUILESS_MAIN(SequenceAnalyserTest)
#include "sequenceanalyser_test.moc"

// The game text codec against the shipped glyph table and name lists.
#include "gamedata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

using testsupport::hex;

// All slots share one GameData, built with its default constructor along with the test object. The
// codec is driven through translate_hex_to_str, translate_str_to_hex and the name lists in
// sysfnt_data_json.
class TextCodecTest : public QObject {
    Q_OBJECT

private:
    GameData m_data;

private slots:
    // Parameters of codes 09 and 1c are printed less 0x20: 2f is 47, giving {Wait015}, and 20
    // gives {Jp000}. 10 lies below 0x20, so the pair falls back to the raw form {x0910}, as 0428
    // and 033b do.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("cursor_size");
        QTest::addColumn<bool>("first_literal");
        QTest::addColumn<QString>("text");
        QTest::newRow("variable") << hex("0425") << 2 << false << QStringLiteral("{Var05}");
        QTest::newRow("variable 0") << hex("0435") << 2 << false << QStringLiteral("{Var005}");
        QTest::newRow("variable b") << hex("0445") << 2 << false << QStringLiteral("{Varb05}");
        QTest::newRow("variable out of range") << hex("0428") << 2 << false << QStringLiteral("{x0428}");
        QTest::newRow("wait") << hex("092f") << 2 << false << QStringLiteral("{Wait015}");
        QTest::newRow("wait below range") << hex("0910") << 2 << false << QStringLiteral("{x0910}");
        QTest::newRow("jp") << hex("1c20") << 2 << false << QStringLiteral("{Jp000}");
        // With size 3 both 12 and 34 belong to code 0b. With size 2 only 12 does, and 34 decodes
        // on its own as the glyph *.
        QTest::newRow("cursor size 3") << hex("0b1234") << 3 << false << QStringLiteral("{Cursor_location_id:0x1234}");
        QTest::newRow("cursor size 2") << hex("0b1234") << 2 << false
                                       << QStringLiteral("{Cursor_location_id:0x12}*");
        QTest::newRow("character") << hex("0330") << 2 << false << QStringLiteral("{Squall}");
        QTest::newRow("character 13") << hex("0360") << 2 << false << QStringLiteral("{Boko}");
        QTest::newRow("just above the names") << hex("033b") << 2 << false << QStringLiteral("{x033b}");
        QTest::newRow("colour") << hex("0620") << 2 << false << QStringLiteral("{Darkgrey}");
        // 21 is 0; 09 needs a parameter byte that is not there, so it is kept raw as {x09}.
        QTest::newRow("code at the end") << hex("2109") << 2 << false << QStringLiteral("0{x09}");
        QTest::newRow("zeros dropped") << hex("21002200") << 2 << false << QStringLiteral("01");
        // With first_literal the leading 03 is written raw, so 30 decodes alone, as the ellipsis.
        QTest::newRow("first literal") << hex("0330") << 2 << true << QStringLiteral("{x03}\u2026");
        // 02 decodes to the two characters backslash and n, not to a newline character.
        QTest::newRow("new page and line break") << hex("0102") << 2 << false << QStringLiteral("{NewPage}\\n");
        QTest::newRow("apostrophe") << hex("4d724371") << 2 << false << QStringLiteral("It's");
        QTest::newRow("empty") << QByteArray() << 2 << false << QString();
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, cursor_size);
        QFETCH(bool, first_literal);
        QFETCH(QString, text);
        // The second argument is false in every row, so 00 bytes are dropped rather than turned
        // into newlines.
        QCOMPARE(m_data.translate_hex_to_str(bytes, false, first_literal, cursor_size), text);
    }

    void zero_as_line_break()
    {
        // With the flag set, the 00 between 21 and 22 becomes a real newline.
        QCOMPARE(m_data.translate_hex_to_str(hex("210022"), true), QStringLiteral("0\n1"));
    }

    void encode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // A newline and a literal backslash n both encode as 02, but a newline directly before
        // {NewPage} is not written, leaving 21 01 22.
        QTest::newRow("line break then new page") << QStringLiteral("0\n{NewPage}1") << hex("210122");
        QTest::newRow("line break then text") << QStringLiteral("0\n1") << hex("210222");
        QTest::newRow("backslash n") << QStringLiteral("0\\n1") << hex("210222");
        QTest::newRow("variable mid-text") << QStringLiteral("0{Var05}1") << hex("21042522");
        QTest::newRow("cursor two bytes") << QStringLiteral("{Cursor_location_id:0x1234}") << hex("0b1234");
        QTest::newRow("raw two-byte code") << QStringLiteral("{x033b}") << hex("033b");
        // 00 is accepted here as the parameter byte of 03; the failure rows refuse it as a byte of
        // its own.
        QTest::newRow("raw code with parameter 00") << QStringLiteral("{x0300}") << hex("0300");
        QTest::newRow("raw byte") << QStringLiteral("{xe0}") << hex("e0");
        // A braced name can stand for a single byte that prints as a pair of letters.
        QTest::newRow("packed pair by name") << QStringLiteral("{in}") << hex("e8");
        QTest::newRow("ASCII apostrophe as the font's") << QStringLiteral("0'1") << hex("214322");
        QTest::newRow("empty") << QString() << QByteArray();
        // Typed and pasted apostrophes and quotation marks: the font's own marks.
        QTest::newRow("ascii apostrophe") << QStringLiteral("It's") << hex("4d724371");
        QTest::newRow("typographic apostrophe") << QStringLiteral("Squall\u2019s") << hex("576f735f6a6a4371");
        // The opening mark keeps 40, while the closing one becomes 43, the same byte as the ASCII
        // apostrophe.
        QTest::newRow("opening single quote keeps its glyph") << QStringLiteral("\u2018a\u2019") << hex("405f43");
        QTest::newRow("double quotation marks") << QStringLiteral("\u201cHi\u201d") << hex("3f4c673e");
        QTest::newRow("ellipsis") << QStringLiteral("\u2026") << hex("30");
    }

    void encode()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(m_data.translate_str_to_hex(text), bytes);
    }

    void encode_failures_data()
    {
        QTest::addColumn<QString>("text");
        // Every row must fail with ValueError: a missing glyph, unmatched braces, code words in
        // forms the decoder never prints, parameters that do not fit, and bytes or escapes the
        // game cannot take.
        QTest::newRow("character without glyph") << QStringLiteral("a\u4e00b");
        QTest::newRow("lone closing brace") << QStringLiteral("a}");
        QTest::newRow("unknown variable form") << QStringLiteral("{Var5}");
        QTest::newRow("wait without digits") << QStringLiteral("{Wait}");
        // Waits are stored plus 0x20, so 224 would need 256, which is past a byte.
        QTest::newRow("wait above a byte") << QStringLiteral("{Wait224}");
        QTest::newRow("wait with trailing letters") << QStringLiteral("{Wait1a}");
        QTest::newRow("jp in hexadecimal") << QStringLiteral("{Jp0x1}");
        QTest::newRow("bad raw digits") << QStringLiteral("{xzz}");
        // 00 ends a text: written inside one it would cut it, and reading drops it.
        QTest::newRow("raw terminator") << QStringLiteral("X{x00}([");
        QTest::newRow("raw terminator with a parameter") << QStringLiteral("{x0041}");
        // B0 is a glyph here, so the 00 after it would stand alone.
        QTest::newRow("raw terminator after a letter") << QStringLiteral("X{xB000}([");
        // The font has no backslash: only backslash n (a line break) is a pair.
        QTest::newRow("backslash t") << QStringLiteral("a\\tb");
        QTest::newRow("backslash before a brace") << QStringLiteral("a\\{Red}");
        QTest::newRow("two backslashes") << QStringLiteral("a\\\\nb");
        QTest::newRow("trailing backslash") << QStringLiteral("a\\");
        // Only a lowercase n pairs with a backslash.
        QTest::newRow("backslash capital N") << QStringLiteral("\\N");
        // A braced word the game does not know would vanish from the text.
        QTest::newRow("unknown word") << QStringLiteral("0{Nothing}1");
        QTest::newRow("brace left open before a code") << QStringLiteral("{Fire{Squall}");
        // Three digits match neither the one-byte form {xe0} nor the two-byte form {x033b}.
        QTest::newRow("raw code of three digits") << QStringLiteral("{x0a1}");
    }

    void encode_failures()
    {
        QFETCH(QString, text);
        // Passes only if the call throws ValueError or a type derived from it.
        QVERIFY_THROWS_EXCEPTION(ValueError, m_data.translate_str_to_hex(text));
    }

    void unknown_braced_word_is_named()
    {
        try {
            // The unclosed {Fire runs on to the next closing brace, so the message names all of
            // {Fire{Squall}, not {Squall}.
            m_data.translate_str_to_hex(QStringLiteral("Hi {Fire{Squall}!"));
            QFAIL("no error");
        } catch (const ValueError& error) {
            QVERIFY2(error.message().startsWith(QStringLiteral("{Fire{Squall} is not a code the game knows")),
                     qPrintable(error.message()));
        }
    }

    void backslash_pair_is_named()
    {
        try {
            m_data.translate_str_to_hex(QStringLiteral("a\\tb"));
            QFAIL("no error");
        } catch (const ValueError& error) {
            // The message quotes the pair that was found and names backslash n as the pair that is
            // allowed.
            QVERIFY2(error.message().contains(QStringLiteral("\"\\t\"")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QStringLiteral("\"\\n\"")), qPrintable(error.message()));
        }
        // Backslash n is accepted mid-text and at the very end: a is 5f, b is 60, and each
        // backslash n is 02.
        QCOMPARE(m_data.translate_str_to_hex(QStringLiteral("a\\nb\\n")), hex("5f026002"));
    }

    void missing_character_is_named()
    {
        try {
            m_data.translate_str_to_hex(QStringLiteral("Prix 5\u20ac"));
            QFAIL("no error");
        } catch (const ValueError& error) {
            // The message gives the character and its code point as U+ followed by four uppercase
            // hex digits.
            QCOMPARE(error.message(), QStringLiteral("the game's font has no character '\u20ac' (U+20AC)"));
        }
    }

    // Any byte sequence without zeros decodes to a text that encodes back to the same bytes.
    void random_round_trip()
    {
        // A fixed seed makes every run draw the same 2000 cases, so a failure can be repeated.
        QRandomGenerator random(20261215);
        for (int run = 0; run < 2000; ++run) {
            // bounded(40) yields 0 to 39, so lengths run from 1 to 40.
            QByteArray bytes(1 + random.bounded(40), '\0');
            for (auto& byte : bytes)
                byte = static_cast<char>(1 + random.bounded(255));
            // Cursor size is 2 or 3 with even odds, and first_literal is on in about one run in
            // eight.
            const int cursor_size = random.bounded(2) ? 3 : 2;
            const bool first_literal = random.bounded(8) == 0;
            const QString text = m_data.translate_hex_to_str(bytes, false, first_literal, cursor_size);
            // Compared as hex so that a mismatch prints readable bytes.
            QCOMPARE(m_data.translate_str_to_hex(text).toHex(), bytes.toHex());
        }
    }

    void every_glyph_and_name_round_trips()
    {
        // Covers each single byte from 0x20 up. Bytes below 0x20 are codes and are left to the
        // random round trip.
        for (int v = 0x20; v < 256; ++v) {
            const QByteArray bytes(1, static_cast<char>(v));
            QCOMPARE(m_data.translate_str_to_hex(m_data.translate_hex_to_str(bytes)), bytes);
        }
        // Each name in the shipped lists, in braces, must encode and decode back to the same text.
        for (const char* list : {"Characters", "Icons", "Colors", "GuardianForce", "Locations"})
            for (const QJsonValue& name : m_data.sysfnt_data_json[QLatin1String(list)].toArray()) {
                const QString text = QLatin1Char('{') + name.toString() + QLatin1Char('}');
                QCOMPARE(m_data.translate_hex_to_str(m_data.translate_str_to_hex(text)), text);
            }
    }
};

// Runs all private slots without a GUI application.
QTEST_GUILESS_MAIN(TextCodecTest)
#include "textcodec_test.moc"

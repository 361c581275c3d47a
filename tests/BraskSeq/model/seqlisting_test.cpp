// Sequence rows as text and the listing of a monster's sequences.
#include "seqlisting.h"

#include "gamedata.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTest>

using testsupport::hex;

// Converting between row text and bytes, and listing sequences as decoded text.
class SeqListingTest : public QObject {
    Q_OBJECT

private slots:
    void row_text_is_lower_case_pairs()
    {
        // Bytes become lower-case pairs separated by single spaces. No bytes give an empty string.
        QCOMPARE(SeqListing::row_text(hex("0a 1b ff 00")), QStringLiteral("0a 1b ff 00"));
        QCOMPARE(SeqListing::row_text(QByteArray()), QString());
    }

    // Blanks and new lines only separate tokens, pairs may touch each other, and case does not
    // matter.
    void row_bytes_accepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("blank") << QStringLiteral(" \n\t") << QByteArray();
        QTest::newRow("as shown") << QStringLiteral("0a 1b ff") << hex("0a 1b ff");
        // "0A1B\nFF  00 " gives 0a 1b ff 00. The pairs 0A and 1B are split from one another
        // without a blank.
        QTest::newRow("upper case, no blanks, new lines") << QStringLiteral("0A1B\nFF  00 ") << hex("0a 1b ff 00");
    }

    void row_bytes_accepts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        // The id is used only in error messages, so 0 is enough here.
        QCOMPARE(SeqListing::row_bytes(text, 0), expected);
    }

    // Each refusal names the id, the offending token and its 1-based character position.
    void row_bytes_refuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // In "0a 1", the "1" starts at character 4: 0 is 1, a is 2, the blank is 3.
        QTest::newRow("odd digit count") << QStringLiteral("0a 1")
                                         << QStringLiteral("Seq ID 4: \"1\" (character 4) is not a pair of hexadecimal digits");
        // A blank inside a pair leaves "0" alone at character 1, and that is refused.
        QTest::newRow("blank inside a pair") << QStringLiteral("0 a") << QStringLiteral("Seq ID 4: \"0\" (character 1)");
        QTest::newRow("not hexadecimal") << QStringLiteral("0a zz") << QStringLiteral("Seq ID 4: \"zz\" (character 4)");
        QTest::newRow("prefix") << QStringLiteral("0x1a") << QStringLiteral("Seq ID 4: \"0x1a\" (character 1)");
    }

    void row_bytes_refuses()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            SeqListing::row_bytes(text, 4);
            QFAIL("accepted");
        } catch (const ValueError& error) {
            // The test checks only the start of the message, so any text after it is free.
            QVERIFY2(error.message().startsWith(message), qPrintable(error.message()));
        }
    }

    // Analyze follows list order, not id order. It shows an empty sequence as a header only and
    // marks an incomplete command as truncated.
    void analyze_lists_every_sequence_under_its_id()
    {
        GameData game_data(QStringLiteral("Quillane"));
        // The game data is loaded with its animation sequence tables before analyze uses it.
        game_data.load_anim_sequence_data();
        const QList<SeqAnimEntry> sequences{{1, hex("a2"), 0}, {0, QByteArray(), 0}, {2, hex("05 b8 2a"), 0}};
        QCOMPARE(SeqListing::analyze(game_data, ModelAnimationData{}, sequences),
                 QStringLiteral("--- seq 1 ---\nA2: End of sequence\n\n"
                                "--- seq 0 ---\n\n"
                                "--- seq 2 ---\n05: Play animation 0x05 and wait for its last frame\nB8 2A: (truncated)\n\n"));
    }
};

// No widgets are created, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(SeqListingTest)
#include "seqlisting_test.moc"

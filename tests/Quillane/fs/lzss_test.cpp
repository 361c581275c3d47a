/*
 * Checks the lzss codec in four ways. Compressing and then decompressing must give back the input,
 * for edge cases and for large inputs. Handwritten streams must decode to known bytes. Decoding
 * must stop at the requested size. A stream that decodes to fewer bytes than asked must raise an
 * ArchiveError that names the caller's label.
 */
#include "fsfixture.h"
#include "lzss.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QTest>

using testsupport::hex;

class LzssTest : public QObject {
    Q_OBJECT

private slots:
    void round_trip_data()
    {
        QTest::addColumn<QByteArray>("data");
        // A fixed seed makes the random and text-like inputs the same on every run.
        QRandomGenerator random(16);
        QByteArray noise(100000, '\0');
        for (char& c : noise)
            c = static_cast<char>(random.bounded(256));
        QByteArray text;
        // The text input repeats the same phrase one to three times, with a random byte between
        // repeats. This gives both matches and bytes that break them, until the input has at least
        // 50000 bytes.
        while (text.size() < 50000)
            text.append(QByteArray("Squall: ...Whatever. Zell: Let's go! ").repeated(1 + random.bounded(3)))
                .append(static_cast<char>(random.bounded(256)));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte") << QByteArray("x");
        QTest::newRow("one zero byte") << QByteArray(1, '\0');
        // A single byte repeated 10000 times can only be compressed with references longer than
        // the data they copy from.
        QTest::newRow("run longer than the window") << QByteArray(10000, 'a');
        QTest::newRow("zeros longer than the window") << QByteArray(9000, '\0');
        // The run of 4070 bytes fills most of the window, so the alphabet repeats start near its
        // wrapping point.
        QTest::newRow("repeats at the window's edge") << QByteArray(4070, 'q') + QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(400);
        QTest::newRow("random") << noise;
        QTest::newRow("text-like") << text;
    }
    void round_trip()
    {
        QFETCH(QByteArray, data);
        const QByteArray stream = lzss::compress(data);
        // The size is passed in because decompress decodes exactly that many bytes and reports an
        // error if the stream gives fewer.
        QCOMPARE(lzss::decompress(stream, data.size(), QStringLiteral("test")), data);
        // The fixture's literal-only streams decode too.
        QCOMPARE(lzss::decompress(testsupport::fs_fixture_literal_lzss(data), data.size(), QStringLiteral("test")), data);
        // For inputs over 100 bytes made only of 'a', the stream must be smaller than a fifth of
        // the input. In this table only the 10000-byte run meets that condition.
        if (data.size() > 100 && QByteArray(data).replace('a', "").isEmpty())
            QVERIFY(stream.size() < data.size() / 5);
        // decompress_prefix gives the first half without being told the full size, and it must
        // agree with a full decode.
        QCOMPARE(lzss::decompress_prefix(stream, data.size() / 2), data.left(data.size() / 2));
    }

    // Streams written from the rules: references at absolute ring positions, into the zero-filled
    // ring before the first byte, and overlapping their own output.
    void decodes_known_streams_data()
    {
        // Each stream is paired with its expected output, and the output's size is the size asked
        // of the decoder.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("three literals then a nine-byte overlapping copy")
            << hex("07 41 42 43 EE F6") << QByteArray("ABCABCABCABC");
        QTest::newRow("reference into the zero window") << hex("00 00 00") << QByteArray(3, '\0');
        QTest::newRow("reference straddling the window start")
            << hex("01 41 ED F0") << QByteArray("A\0A\0", 4);
        QTest::newRow("trailing flag bits mean nothing") << hex("01 41") << QByteArray("A");
    }
    void decodes_known_streams()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, expected);
        QCOMPARE(lzss::decompress(stream, expected.size(), QStringLiteral("test")), expected);
    }

    // The game reads an entry up to its index size; what the stream holds after it is never read.
    void reads_up_to_the_index_size_data()
    {
        // Each expected output is shorter than what the stream could give, so decode must stop at
        // that size without reporting the extra data.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a reference running past the size") << hex("07 41 42 43 EE F6") << QByteArray("ABCABCABCAB");
        QTest::newRow("literals after the size in the last group") << hex("FF 41 42 43 44 45") << QByteArray("ABC");
        QTest::newRow("references after the size in the last group") << hex("03 41 42 EE F0") << QByteArray("AB");
        QTest::newRow("whole groups after the size") << hex("FF 41 42 43 44 45 46 47 48 FF 49 4A") << QByteArray("ABCDEFGH");
        // With a size of 0 nothing is decoded and no error is raised, even though the stream holds
        // a byte.
        QTest::newRow("size 0") << hex("01 41") << QByteArray();
    }
    void reads_up_to_the_index_size()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QByteArray, expected);
        QCOMPARE(lzss::decompress(stream, expected.size(), QStringLiteral("test")), expected);
    }

    void refuses_streams_of_the_wrong_size_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qsizetype>("expected_size");
        QTest::addColumn<QString>("message");
        // Asking one byte more than the stream holds gives an error that states how many bytes it
        // actually decodes to.
        QTest::newRow("fewer") << hex("07 41 42 43 EE F6") << qsizetype(13) << QStringLiteral("decodes to 12 bytes");
        QTest::newRow("cut reference") << hex("07 41 42 43 EE") << qsizetype(12) << QStringLiteral("decodes to 3 bytes");
        // A very large requested size must also end in the short-stream error, here after one
        // decoded byte.
        QTest::newRow("huge size") << hex("01 41") << qsizetype(0x7FFFFFFF) << QStringLiteral("decodes to 1 bytes");
    }
    void refuses_streams_of_the_wrong_size()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qsizetype, expected_size);
        QFETCH(QString, message);
        try {
            lzss::decompress(stream, expected_size, QStringLiteral("entry 'x.msd'"));
            QFAIL("no error");
        } catch (const ArchiveError& error) {
            // The caller's label is repeated in the message, so the error names which archive
            // entry failed.
            QVERIFY2(error.message().contains(QStringLiteral("entry 'x.msd'")), qPrintable(error.message()));
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        }
    }
};

// These tests need no Qt event loop or application object, so no QCoreApplication is created.
QTEST_APPLESS_MAIN(LzssTest)
#include "lzss_test.moc"

/*
 * Checks csvtable::write and csvtable::read as a round trip with a given delimiter and quote,
 * where the quote is a two-byte UTF-8 character, and checks csvtable::parse on the records it
 * returns: numbers, blank flags and fields. It also covers other line ends, a byte order mark,
 * invalid UTF-8 reported by row and the two ways of handling an unclosed quote.
 */
#include "csvtable.h"
#include "quillaneerrors.h"

#include <QTest>

class CsvTableTest : public QObject {
    Q_OBJECT

private slots:
    void round_trip_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QByteArray>("written");
        // A record ends with \r\n, and fields that need no quoting are written bare.
        QTest::newRow("plain") << QStringList{"a", "1", "text"} << QByteArray("a|1|text\r\n");
        QTest::newRow("empty fields") << QStringList{"", "", ""} << QByteArray("||\r\n");
        // A field that holds the delimiter is wrapped in the quote; because that quote takes two
        // bytes, the quoting cannot work byte by byte.
        QTest::newRow("delimiter") << QStringList{"a|b", "x"} << QByteArray("\xC2\xA7"
                                                                            "a|b\xC2\xA7|x\r\n");
        // A quote inside a field is written twice, inside the wrapping quotes.
        QTest::newRow("quote doubled") << QStringList{"say \xC2\xA7hi\xC2\xA7"}
                                       << QByteArray("\xC2\xA7say \xC2\xA7\xC2\xA7hi\xC2\xA7\xC2\xA7\xC2\xA7\r\n");
        // A line break inside a quoted field belongs to the field, and non-ASCII text is written
        // as UTF-8.
        QTest::newRow("line break") << QStringList{"two\nlines", "é"} << QByteArray("\xC2\xA7two\nlines\xC2\xA7|\xC3\xA9\r\n");
    }
    void round_trip()
    {
        QFETCH(QStringList, row);
        QFETCH(QByteArray, written);
        const QString quote = QString::fromUtf8("\xC2\xA7");
        QCOMPARE(csvtable::write({row}, QStringLiteral("|"), quote), written);
        QCOMPARE(csvtable::read(written, QStringLiteral("|"), quote), QVector<QStringList>{row});
    }

    void reads_other_line_ends_and_a_byte_order_mark()
    {
        const QVector<QStringList> rows{{"a", "b"}, {"c", "d"}};
        // The byte order mark is dropped, \n alone ends a record, and the last record needs no
        // line end.
        QCOMPARE(csvtable::read("\xEF\xBB\xBF"
                                "a;b\nc;d",
                                QStringLiteral(";"), QStringLiteral("\"")),
                 rows);
        // A lone \r ends a record as well, so both texts give the same two rows.
        QCOMPARE(csvtable::read("a;b\rc;d\r\n", QStringLiteral(";"), QStringLiteral("\"")), rows);
    }

    void refuses_bad_bytes_by_row()
    {
        // The quote opened on the second row is never closed, so reading fails.
        QVERIFY_THROWS_EXCEPTION(ValueError, csvtable::read("a|b\r\nc|\"open\r\n", "|", "\""));
        try {
            // The third row holds an invalid UTF-8 sequence, and the error names the row where it
            // was found.
            csvtable::read("a|b\r\nc|d\r\n\xC3(|x\r\n", "|", "\"");
            QFAIL("no error");
        } catch (const ValueError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("row 3")), qPrintable(error.message()));
        }
    }

    // Blank lines are records of their own (so record numbers are line numbers outside quotes); a
    // quote in the middle of a field is an ordinary character; an open quote is an error or keeps
    // the rest of the text, as the caller asks.
    void records()
    {
        const QString text = QStringLiteral("a|b\r\n\r\n\"\"|x\"y\r\n\"two\nlines\"|z\n");
        const QVector<csvtable::Record> records = csvtable::parse(text, "|", "\"");
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[1].number, 2);
        QVERIFY(records[1].blank);
        QCOMPARE(records[1].fields, QStringList{""});
        QVERIFY(!records[2].blank);
        QCOMPARE(records[2].fields, (QStringList{"", "x\"y"}));
        QCOMPARE(records[3].number, 4);
        QCOMPARE(records[3].fields, (QStringList{"two\nlines", "z"}));

        const QString open = QStringLiteral("a|\"rest\nof it");
        QVERIFY_THROWS_EXCEPTION(ValueError, csvtable::parse(open, "|", "\""));
        // With KeepField the unclosed quote takes the rest of the text, line break included, as
        // its field.
        QCOMPARE(csvtable::parse(open, "|", "\"", csvtable::OpenQuote::KeepField).value(0).fields,
                 (QStringList{"a", "rest\nof it"}));
    }
};

QTEST_APPLESS_MAIN(CsvTableTest)
#include "csvtable_test.moc"

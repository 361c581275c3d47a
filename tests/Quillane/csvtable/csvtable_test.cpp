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
        QTest::newRow("plain") << QStringList{"a", "1", "text"} << QByteArray("a|1|text\r\n");
        QTest::newRow("empty fields") << QStringList{"", "", ""} << QByteArray("||\r\n");
        QTest::newRow("delimiter") << QStringList{"a|b", "x"} << QByteArray("\xC2\xA7" "a|b\xC2\xA7|x\r\n");
        QTest::newRow("quote doubled") << QStringList{"say \xC2\xA7hi\xC2\xA7"}
                                       << QByteArray("\xC2\xA7say \xC2\xA7\xC2\xA7hi\xC2\xA7\xC2\xA7\xC2\xA7\r\n");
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
        QCOMPARE(csvtable::read("\xEF\xBB\xBF" "a;b\nc;d", QStringLiteral(";"), QStringLiteral("\"")), rows);
        QCOMPARE(csvtable::read("a;b\rc;d\r\n", QStringLiteral(";"), QStringLiteral("\"")), rows);
    }

    void refuses_bad_bytes_by_row()
    {
        QVERIFY_THROWS_EXCEPTION(ValueError, csvtable::read("a|b\r\nc|\"open\r\n", "|", "\""));
        try {
            csvtable::read("a|b\r\nc|d\r\n\xC3(|x\r\n", "|", "\"");
            QFAIL("no error");
        } catch (const ValueError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("row 3")), qPrintable(error.message()));
        }
    }
};

QTEST_APPLESS_MAIN(CsvTableTest)
#include "csvtable_test.moc"

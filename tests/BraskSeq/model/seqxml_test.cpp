// The sequence XML file: its exact layout, what reading accepts, and every way a file is refused
// whole before anything is returned.
#include "seqxml.h"

#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using testsupport::hex;

// The sequence XML layout, what reading accepts, and the checks that refuse a whole file.
class SeqXmlTest : public QObject {
    Q_OBJECT

private slots:
    // The writer emits the declaration, two-space indentation, ids in list order and upper-case
    // pairs. Empty data is written as an open and a close tag, and nothing follows the closing
    // root tag.
    void writes_the_documented_layout()
    {
        const QList<SeqAnimEntry> sequences{{0, QByteArray(), 0}, {2, hex("0a 1b a2"), 0}, {1, hex("ff"), 0}};
        QCOMPARE(SeqXml::to_xml(sequences),
                 QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<sequence_animations>\n"
                            "  <animation id=\"0\">\n"
                            "    <data></data>\n"
                            "  </animation>\n"
                            "  <animation id=\"2\">\n"
                            "    <data>0A 1B A2</data>\n"
                            "  </animation>\n"
                            "  <animation id=\"1\">\n"
                            "    <data>FF</data>\n"
                            "  </animation>\n"
                            "</sequence_animations>"));
    }

    // Writing then reading keeps list order 1, 0, 2 and every byte.
    void written_file_reads_back_in_list_order()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c0m012.xml"));
        const QList<SeqAnimEntry> sequences{{1, hex("00 a2"), 0}, {0, QByteArray(), 0}, {2, hex("99 01 ff a2"), 0}};
        SeqXml::write_file(sequences, path);
        QCOMPARE(SeqXml::read_file(path), sequences);

        SeqXml::write_file(sequences, QString()); // no name: nothing written, no failure
    }

    // Reading accepts any root name, ignores unrelated elements and allows free whitespace.
    void reading_accepts_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QList<SeqAnimEntry>>("expected");
        // The id " 1 " is read as 1. Data tokens may be split by tabs and new lines, and a lone
        // digit "0" is read as the byte 00.
        QTest::newRow("any root name, lower case, free blanks")
            << QByteArray("<seqs>\n <animation id=\" 1 \"><data>\n a2\t0 7f </data></animation>"
                          "<animation id=\"0\"><data/></animation></seqs>")
            << QList<SeqAnimEntry>{{1, hex("a2 00 7f"), 0}, {0, QByteArray(), 0}};
        // The animation nested in group is not read. Only animation elements directly under the
        // root count, so the file holds one animation with id 0.
        QTest::newRow("other elements are ignored")
            << QByteArray("<r><note>x</note><animation id=\"0\"><comment/><data>01</data></animation>"
                          "<group><animation id=\"5\"><data>02</data></animation></group></r>")
            << QList<SeqAnimEntry>{{0, hex("01"), 0}};
        // Data with only whitespace gives an empty sequence.
        QTest::newRow("blank data") << QByteArray("<r><animation id=\"0\"><data>  \n </data></animation></r>")
                                    << QList<SeqAnimEntry>{{0, QByteArray(), 0}};
    }

    void reading_accepts()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QList<SeqAnimEntry>, expected);
        QCOMPARE(SeqXml::from_xml(xml), expected);
    }

    // Each refused file comes with a fragment of the message. Messages number animation elements
    // from 1 in file order and give their line.
    void reading_refuses_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        const QByteArray head("<sequence_animations>\n");
        const QByteArray good("  <animation id=\"0\"><data>A2</data></animation>\n");
        QTest::newRow("not well-formed") << head + good + "  <animation id=\"1\"><data>A2</animation>\n"
                                         << QStringLiteral("Error parsing XML file:");
        // Missing the closing root tag is a parser error.
        QTest::newRow("truncated") << head + good << QStringLiteral("Error parsing XML file:");
        QTest::newRow("no animation") << QByteArray("<sequence_animations/>")
                                      << QStringLiteral("<sequence_animations> holds no animation element");
        QTest::newRow("no id") << head + good + "  <animation><data>A2</data></animation>\n</sequence_animations>"
                               << QStringLiteral("animation element 2 (line 3): no id attribute");
        QTest::newRow("id not an integer")
            << head + good + "  <animation id=\"1.5\"><data>A2</data></animation>\n</sequence_animations>"
            << QStringLiteral("animation element 2 (line 3): the id \"1.5\" is not an integer");
        QTest::newRow("no data") << head + good + "  <animation id=\"1\"><date>A2</date></animation>\n</sequence_animations>"
                                 << QStringLiteral("animation element 2 (line 3): no data element");
        QTest::newRow("two data")
            << head + "  <animation id=\"0\"><data>A2</data><data>A9</data></animation>\n</sequence_animations>"
            << QStringLiteral("more than one data element");
        QTest::newRow("not a byte") << head + "  <animation id=\"0\"><data>A2 1G</data></animation>\n</sequence_animations>"
                                    << QStringLiteral("animation element 1 (line 2): \"1G\" is not a hexadecimal byte");
        // Three digits are refused even though each is hexadecimal. A byte is at most two digits.
        QTest::newRow("too large") << head + "  <animation id=\"0\"><data>100</data></animation>\n</sequence_animations>"
                                   << QStringLiteral("\"100\" is not a hexadecimal byte");
        QTest::newRow("prefixed") << head + "  <animation id=\"0\"><data>0x1A</data></animation>\n</sequence_animations>"
                                  << QStringLiteral("\"0x1A\" is not a hexadecimal byte");
        // An element inside data is reported as a parser error, not as a bad byte.
        QTest::newRow("element inside data")
            << head + "  <animation id=\"0\"><data>A2<b/></data></animation>\n</sequence_animations>"
            << QStringLiteral("Error parsing XML file:");
        // A repeated id names both the element that repeats it and the line where it was first
        // used.
        QTest::newRow("repeated id") << head + good + "  <animation id=\"0\"><data>A9</data></animation>\n</sequence_animations>"
                                     << QStringLiteral("animation element 2 (line 3): id 0 is already used on line 2");
        // Ids must cover 0 .. n-1 for n animations. Two animations allow 0 .. 1, so id 2 is
        // refused.
        QTest::newRow("id past the count")
            << head + good + "  <animation id=\"2\"><data>A9</data></animation>\n</sequence_animations>"
            << QStringLiteral("animation element 2 (line 3): id 2 is outside 0 .. 1 (the file holds 2 animations)");
        // With one animation the only valid id is 0, so -1 is refused.
        QTest::newRow("negative id") << head + "  <animation id=\"-1\"><data/></animation>\n</sequence_animations>"
                                     << QStringLiteral("id -1 is outside 0 .. 0");
    }

    void reading_refuses()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        try {
            SeqXml::from_xml(xml);
            QFAIL("accepted");
        } catch (const ValueError& error) {
            // Only containment is checked, so the parser's wording and positions around the reason
            // may vary.
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }

    // A missing file raises FileNotFoundError whose message is exactly the prefix followed by the
    // path given.
    void missing_file_is_named()
    {
        try {
            SeqXml::read_file(QStringLiteral("/nonexistent/seq.xml"));
            QFAIL("accepted");
        } catch (const FileNotFoundError& error) {
            QCOMPARE(error.message(), QStringLiteral("XML file not found: /nonexistent/seq.xml"));
        }
    }
};

QTEST_GUILESS_MAIN(SeqXmlTest)
#include "seqxml_test.moc"

// kelvorn-cli: the seq group on a synthetic monster file.
#include "clirunner.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::hex;
using testsupport::MonsterFixture;
using testsupport::read_file;
using testsupport::write_file;

// Runs seq analyze, export-xml and import-xml on one monster file built in initTestCase. Each
// import writes to its own output path, so m_sample keeps the fixture's bytes throughout and later
// tests can rely on it.
class SeqCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_sample;
    // Kept so that tests can rebuild the expected file bytes with build() and derive modified
    // copies from it.
    MonsterFixture m_fixture;

    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        GameData game_data(QStringLiteral("Quillane"));
        // The monster name is stored already converted by GameData's translate_str_to_hex.
        m_fixture = MonsterFixture::sample(game_data.translate_str_to_hex(QStringLiteral("Bite Bug")));
        // The ids are listed out of order and id 0 is empty. analyze prints them in id order, and
        // an empty sequence prints as a bare header followed by a blank line.
        m_fixture.sequences = {{1, hex("05 b8 2a 06 03 a2")}, {0, QByteArray()}, {2, hex("0a 1b")}};
        m_sample = file(QStringLiteral("c0m012.dat"));
        QVERIFY(write_file(m_sample, m_fixture.build()));
    }

    void analyze()
    {
        const CliResult result = run_cli({QStringLiteral("seq"), QStringLiteral("analyze"), m_sample});
        QCOMPARE(result.status, 0);
        // Seq 1 is split into a one-byte step, a four-byte step and the closing byte; each line
        // shows the step's bytes in uppercase hex before its description.
        QCOMPARE(result.out,
                 QStringLiteral("--- seq 0 ---\n\n"
                                "--- seq 1 ---\n05: Play animation 0x05 and wait for its last frame\n"
                                "B8 2A 06 03: Play sound 0:42 from the general list on channels 3 (fixed volume 128)\n"
                                "A2: End of sequence\n\n"
                                "--- seq 2 ---\n0A: Play animation 0x0A and wait for its last frame\n"
                                "1B: Play animation 0x1B and wait for its last frame\n\n"));
    }

    void export_then_import_gives_the_same_file()
    {
        const QString xml = file(QStringLiteral("c0m012.xml"));
        CliResult result = run_cli({QStringLiteral("seq"), QStringLiteral("export-xml"), m_sample, xml});
        QCOMPARE(result.status, 0);
        // Export writes one animation element per sequence, its bytes as uppercase hex in a data
        // child.
        QVERIFY(read_file(xml).contains("  <animation id=\"1\">\n    <data>05 B8 2A 06 03 A2</data>\n  </animation>"));

        const QString out = file(QStringLiteral("same.dat"));
        result = run_cli({QStringLiteral("seq"), QStringLiteral("import-xml"), m_sample, xml, out});
        QCOMPARE(result.status, 0);
        // Importing the untouched export must reproduce the built file exactly, so neither export
        // nor import alters anything else in the file.
        QCOMPARE(read_file(out), m_fixture.build());
    }

    void import_writes_the_new_sequences()
    {
        const QString xml = file(QStringLiteral("new.xml"));
        // Lowercase hex "a9" is accepted, and listing only ids 1 and 0 makes the result hold
        // exactly those two sequences, replacing all three from the fixture.
        QVERIFY(write_file(xml, "<s><animation id=\"1\"><data>a9</data></animation>"
                                "<animation id=\"0\"><data>00 A2</data></animation></s>"));
        const QString out = file(QStringLiteral("new.dat"));
        const CliResult result = run_cli({QStringLiteral("seq"), QStringLiteral("import-xml"), m_sample, xml, out});
        QCOMPARE(result.status, 0);
        MonsterFixture expected = m_fixture;
        expected.sequences = {{1, hex("a9")}, {0, hex("00 a2")}};
        QCOMPARE(read_file(out), expected.build());
        // Import reads m_sample but writes only to out.
        QCOMPARE(read_file(m_sample), m_fixture.build());
    }

    void refused_import_writes_nothing_data()
    {
        QTest::addColumn<QString>("xml_name");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // The rows cover an unclosed element, an id 1 given without an id 0 (refused as outside 0
        // .. 0), and an XML path that does not exist.
        QTest::newRow("malformed") << "bad.xml" << QByteArray("<s><animation id=\"0\"><data>A2</s>")
                                   << QStringLiteral("error: Error parsing XML file:");
        QTest::newRow("id gap") << "gap.xml" << QByteArray("<s><animation id=\"1\"><data/></animation></s>")
                                << QStringLiteral("error: animation element 1 (line 1): id 1 is outside 0 .. 0");
        QTest::newRow("missing file") << "" << QByteArray() << QStringLiteral("error: XML file not found: ");
    }

    void refused_import_writes_nothing()
    {
        QFETCH(QString, xml_name);
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        // An empty xml_name marks the missing-file row: nothing is written, so absent.xml does not
        // exist.
        const QString xml_path = file(xml_name.isEmpty() ? QStringLiteral("absent.xml") : xml_name);
        if (!xml_name.isEmpty())
            QVERIFY(write_file(xml_path, xml));
        const QString out = file(QStringLiteral("never.dat"));
        const CliResult result = run_cli({QStringLiteral("seq"), QStringLiteral("import-xml"), m_sample, xml_path, out});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.startsWith(message), qPrintable(result.err));
        // Every refusal exits 1 and leaves no output file behind.
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_GUILESS_MAIN(SeqCommandsTest)
#include "seqcommands_test.moc"

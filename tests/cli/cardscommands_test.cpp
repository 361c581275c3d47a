// kelvorn-cli cards: the dump and the patch text the window writes.
#include "clirunner.h"

#include "cardfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

// Runs the cards subcommands against a synthetic executable built by card_exe. The folder from
// prepare_card_folder is passed through --quillane_path on every call.
class CardsCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepare_card_folder(m_folder);
        // Every later test hands this folder to the CLI, so a failed preparation stops the class
        // here.
        QVERIFY(m_folder.isValid());
        m_exe = m_dir.filePath(QStringLiteral("FF8_EN.exe"));
        QVERIFY(write_file(m_exe, card_exe()));
    }

    void dump_lists_every_card()
    {
        const CliResult result = cards({QStringLiteral("dump"), m_exe});
        QCOMPARE(result.status, 0);
        // One card per line.
        QVERIFY(result.out.startsWith(QLatin1String(
            "[\n  {\"id\": 0, \"name\": \"Geezard\", \"top\": 1, \"down\": 5, \"left\": 10, \"right\": 2, \"type\": 4, \"power\": 13},\n")));
        const QJsonArray dump = QJsonDocument::fromJson(result.out.toUtf8()).array();
        // card_exe builds three cards, and the dump lists every one of them.
        QCOMPARE(dump.size(), 3);
        QCOMPARE(dump[2].toObject().value(QLatin1String("type")).toInt(), 0x2A);
    }

    void hext_is_the_windows_patch()
    {
        const QString out = m_dir.filePath(QStringLiteral("cards.hext"));
        const CliResult result = cards({QStringLiteral("hext"), m_exe, out});
        QCOMPARE(result.status, 0);
        // The hext file must match the checked-in reference patch text.
        QCOMPARE(QString::fromLocal8Bit(read_file(out)),
                 QString::fromUtf8(read_file(fixture_path(QStringLiteral("cards/three_cards_en.hext")))));
    }

    void hext_takes_values_language_and_art_set()
    {
        // A dump edited and fed back: only the edited values change.
        QJsonArray values = QJsonDocument::fromJson(cards({QStringLiteral("dump"), m_exe}).out.toUtf8()).array();
        QJsonObject card = values[1].toObject();
        card[QStringLiteral("top")] = 2;
        card[QStringLiteral("type")] = 16;
        values[1] = card;
        const QString json = m_dir.filePath(QStringLiteral("values.json"));
        QVERIFY(write_file(json, QJsonDocument(values).toJson()));
        // A second exe, built with card_exe(0x200), is written under a French name to go with
        // --lang fr.
        QVERIFY(write_file(m_dir.filePath(QStringLiteral("FF8_FR.exe")), card_exe(0x200)));
        const QString out = m_dir.filePath(QStringLiteral("fr.hext"));
        const CliResult result = cards({QStringLiteral("hext"), m_dir.filePath(QStringLiteral("FF8_FR.exe")), out,
                                        QStringLiteral("--lang"), QStringLiteral("fr"), QStringLiteral("--art-set"),
                                        QStringLiteral("2"), QStringLiteral("--values"), json});
        QCOMPARE(result.status, 0);
        // This run succeeds (status 0) but still prints a warning on standard error.
        QVERIFY(result.err.startsWith(QLatin1String("warning: ")));
        const QStringList lines = QString::fromLocal8Bit(read_file(out)).split(QLatin1Char('\n'));
        // Card 1's patch line reflects the edit: top 2 becomes 02 and type 16 becomes 10 in hex.
        // Like the other checked lines, it appears twice in the file.
        QCOMPARE(lines.count(QStringLiteral("208 = 02 0A 0A 0A 10 FF 00 00")), 2);
        // Card 0 was not edited, so its line keeps the dumped values: 1, 5, 10, 2, 4 and 13 become
        // 01 05 0A 02 04 0D.
        QCOMPARE(lines.count(QStringLiteral("200 = 01 05 0A 02 04 0D 00 00")), 2);
        QCOMPARE(lines.count(QStringLiteral("#Address To Do Le Ri Ty Po for monster Fungar (S) with id 1")), 2);
        QVERIFY(lines.contains(QStringLiteral("+400300")));
    }

    void failures_write_nothing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("values");
        QTest::addColumn<int>("status");
        // Bad values content fails with status 1. An unknown language or art set is a usage error
        // with status 2.
        QTest::newRow("value out of range") << QStringList{QStringLiteral("--values")} << QByteArray(R"([{"id": 0, "top": 11}])") << 1;
        QTest::newRow("values not JSON") << QStringList{QStringLiteral("--values")} << QByteArray("[{") << 1;
        QTest::newRow("unknown language") << QStringList{QStringLiteral("--lang"), QStringLiteral("jp")} << QByteArray() << 2;
        QTest::newRow("bad art set") << QStringList{QStringLiteral("--art-set"), QStringLiteral("3")} << QByteArray() << 2;
    }

    void failures_write_nothing()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, values);
        QFETCH(int, status);
        // Only rows with JSON content write bad.json, and its path is appended right after their
        // --values option.
        if (!values.isEmpty()) {
            const QString json = m_dir.filePath(QStringLiteral("bad.json"));
            QVERIFY(write_file(json, values));
            options << json;
        }
        const QString out = m_dir.filePath(QStringLiteral("never.hext"));
        // The exe and the output path come first, and each row's options follow.
        const CliResult result = cards(QStringList{QStringLiteral("hext"), m_exe, out} + options);
        QCOMPARE(result.status, status);
        // The output file is never created when the command fails.
        QVERIFY(!QFile::exists(out));
    }

    void short_file_fails()
    {
        const QString exe = m_dir.filePath(QStringLiteral("short.exe"));
        // 0x110 bytes (272) of zeros is too short for the dump, which must fail with status 1 and
        // say so.
        QVERIFY(write_file(exe, QByteArray(0x110, '\0')));
        const CliResult result = cards({QStringLiteral("dump"), exe});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.contains(QLatin1String("too short")));
    }

private:
    CliResult cards(const QStringList& args)
    {
        // The global --quillane_path option comes before the cards group name on every call.
        return run_cli(QStringList{QStringLiteral("--quillane_path"), m_folder.path(), QStringLiteral("cards")} + args);
    }

    QuillaneFolder m_folder;
    QTemporaryDir m_dir;
    QString m_exe;
};

QTEST_GUILESS_MAIN(CardsCommandsTest)
#include "cardscommands_test.moc"

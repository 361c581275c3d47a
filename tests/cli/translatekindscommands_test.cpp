// kelvorn-cli translate on several monster files at once.
#include "battle/battlemanager.h"
#include "clirunner.h"
#include "gamedata.h"
#include "monsterfixture.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::MonsterFixture;

class TranslateKindsCommandsTest : public QObject {
    Q_OBJECT

private:
    GameData m_game_data;
    QTemporaryDir m_dir;

    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        if (!testsupport::write_file(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    QByteArray monster(const QString& name, int texts)
    {
        MonsterFixture fixture = MonsterFixture::sample(m_game_data.translate_str_to_hex(name));
        fixture.battle_texts.clear();
        for (int t = 0; t < texts; ++t)
            fixture.battle_texts.append(m_game_data.translate_str_to_hex(QStringLiteral("%1 %2").arg(name).arg(t)));
        return fixture.build();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_game_data.load_ai_reference_data();
        m_game_data.load_stat_data();
    }

    // dump / export-csv / import-csv on several monster files, the garbage one skipped with a line.
    void monster_files()
    {
        MonsterFixture broken = MonsterFixture::sample(m_game_data.translate_str_to_hex("Broken"));
        broken.nb_section = 10;
        const QString first = put("m/c0m001.dat", monster("Bite Bug", 2));
        const QString garbage = put("m/c0m002.dat", broken.build());
        const QString third = put("m/c0m003.dat", monster("Funguar", 12));

        const CliResult dump = run_cli({"translate", "dump", first, garbage, third});
        QCOMPARE(dump.status, 0);
        QVERIFY2(dump.err.contains("c0m002.dat"), qPrintable(dump.err));
        const QJsonDocument json = QJsonDocument::fromJson(dump.out.toUtf8());
        QCOMPARE(json["kind"].toString(), QStringLiteral("monster"));
        QCOMPARE(json["sections"].toArray().size(), 2);
        QCOMPARE(json["sections"][1]["name"].toString(), QStringLiteral("Funguar"));
        QCOMPARE(json["sections"][1]["texts"].toArray().size(), 13);

        const QString csv = m_dir.filePath("m/out.csv");
        QCOMPARE(run_cli({"translate", "export-csv", first, garbage, third, csv}).status, 0);
        QVERIFY(testsupport::read_file(csv).contains("Funguar|1|3|Funguar 2\r\n"));

        const QString edited = put("m/edited.csv", "h|h|h|h\r\nx|1|3|Spores!\r\n");
        const CliResult import = run_cli({"translate", "import-csv", first, garbage, third, edited});
        QCOMPARE(import.status, 0);
        QVERIFY(import.err.contains("Data saved to file c0mxx.dat"));
        BattleManager reread(m_game_data);
        QVERIFY(reread.add_file(third));
        QCOMPARE(reread.get_section_list()[0].texts[3]->get_str(), QStringLiteral("Spores!"));

        // A row naming a monster that is not there refuses the whole file.
        const QString bad = put("m/bad.csv", "h|h|h|h\r\nx|0|1|Changed\r\nx|5|0|Nobody\r\n");
        const QByteArray before = testsupport::read_file(first);
        QCOMPARE(run_cli({"translate", "import-csv", first, third, bad}).status, 1);
        QCOMPARE(testsupport::read_file(first), before);
    }
};

QTEST_GUILESS_MAIN(TranslateKindsCommandsTest)
#include "translatekindscommands_test.moc"

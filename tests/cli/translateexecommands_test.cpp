// kelvorn-cli: the executable's texts on synthetic executables.
#include "clirunner.h"
#include "exefixture.h"
#include "gamedata.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ExeFixture;
using testsupport::FrenchShift;

namespace {
const QString UNCONFIRMED = QStringLiteral("positions for this language are not confirmed; check the texts before saving");
const QStringList MSD_NAMES{"battle_scans.msd", "card_names.msd", "card_texts.msd", "draw_point.msd"};
} // namespace

class TranslateExeCommandsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    GameData m_game_data;
    ExeFixture m_fixture;
    QString m_exe;

private slots:
    void initTestCase()
    {
        m_game_data.load_exe_data();
        m_fixture = ExeFixture::standard(m_game_data, m_game_data.exe_data_json);
        m_exe = m_dir.filePath("FF8_EN.exe");
        QVERIFY(testsupport::write_file(m_exe, m_fixture.bytes()));
    }

    void msd_writes_the_four_files()
    {
        const QString out = m_dir.filePath("msd");
        const CliResult result = run_cli({"translate", "msd", m_exe, out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY(!result.err.contains(UNCONFIRMED));
        QCOMPARE(QDir(out).entryList(QDir::Files), MSD_NAMES);
        const QList<QList<QByteArray>> texts{m_fixture.scan_texts, m_fixture.card_names, m_fixture.card_misc_texts,
                                             m_fixture.draw_texts};
        for (int k = 0; k < 4; ++k)
            QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath(MSD_NAMES[k]))).texts, texts[k]);
    }

    void unconfirmed_language_is_announced()
    {
        QTemporaryDir quillane;
        QVERIFY(testsupport::copy_quillane_folder(
            quillane.path(), testsupport::exe_json_with_french_shift(
                                 testsupport::read_file("Quillane/Resources/json/exe.json"), FrenchShift::CARD,
                                 FrenchShift::CARD_TEXT, FrenchShift::SCAN, FrenchShift::DRAW)));
        GameData french_data(quillane.path());
        french_data.load_exe_data();
        const ExeFixture fixture = ExeFixture::standard(french_data, french_data.exe_data_json, LangType::FRENCH);
        const QString exe = m_dir.filePath("FF8_FR.exe");
        QVERIFY(testsupport::write_file(exe, fixture.bytes()));
        const QString out = m_dir.filePath("msd_fr");
        const CliResult result = run_cli({"--quillane_path", quillane.path(), "translate", "msd", exe, out});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY(result.err.contains(UNCONFIRMED));
        QCOMPARE(testsupport::read_msd(testsupport::read_file(QDir(out).filePath("card_names.msd"))).texts,
                 fixture.card_names);
    }

    void bad_executable_writes_nothing()
    {
        const QString exe = m_dir.filePath("FF8_short.exe");
        QVERIFY(testsupport::write_file(exe, QByteArray(100, 'x')));
        const QString out = m_dir.filePath("msd_none");
        const CliResult result = run_cli({"translate", "msd", exe, out});
        QCOMPARE(result.status, 1);
        QVERIFY2(result.err.contains("error: The file is too short (100 bytes) to hold the language byte"),
                 qPrintable(result.err));
        QVERIFY(!QDir(out).exists());
        QCOMPARE(run_cli({"translate", "msd", m_exe}).status, 2);
    }
};

QTEST_GUILESS_MAIN(TranslateExeCommandsTest)
#include "translateexecommands_test.moc"

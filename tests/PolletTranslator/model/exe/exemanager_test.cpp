/*
 * Tests ExeManager, which reads an executable built by ExeFixture and writes four .msd text files
 * into a folder. Every test shares one GameData from game_data(), whose exe and card data are
 * loaded on the first call. The tests check the state before and after load_file or load_data,
 * then the .msd names and bytes against produce_msd and the fixture texts. They also check that
 * the executable itself is never rewritten, that one table that fails to build stops the whole
 * save, and that a failed load keeps the executable already loaded.
 */
#include "exefixture.h"
#include "exemanager.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::ExeFixture;

namespace {

// Function-local statics, so the data is loaded once for the whole run. The comma expression runs
// both loads and then yields true for the bool's one-time initialisation.
GameData& game_data()
{
    static GameData store;
    static const bool loaded = (store.load_exe_data(), store.load_card_data(), true);
    Q_UNUSED(loaded);
    return store;
}

// Listed alphabetically, as QDir lists files by default. Index k must also match
// ExeManager::MSD_FILES[k], since the loop pairs the two.
const QStringList MSD_NAMES{"battle_scans.msd", "card_names.msd", "card_texts.msd", "draw_point.msd"};

} // namespace

class ExeManagerTest : public QObject {
    Q_OBJECT

private slots:
    void save_writes_the_four_msd_files();
    void executable_is_only_read();
    void one_table_that_cannot_be_built_writes_nothing();
    void failed_load_keeps_the_loaded_executable();
};

void ExeManagerTest::save_writes_the_four_msd_files()
{
    QTemporaryDir folder;
    const ExeFixture fixture = ExeFixture::standard(game_data(), game_data().exe_data_json);
    const QString exe_path = folder.filePath("FF8_EN.exe");
    QVERIFY(testsupport::write_file(exe_path, fixture.bytes()));

    ExeManager manager(game_data());
    // Before any load there is no section and no text list.
    QVERIFY(!manager.get_exe_section());
    QVERIFY(manager.get_text_sections().isEmpty());
    manager.load_file(exe_path);
    QVERIFY(manager.get_exe_section());
    QVERIFY(manager.is_lang_confirmed());
    QList<int> ids;
    for (const ListFF8Text* texts : manager.get_text_sections())
        ids.append(texts->get_id());
    QCOMPARE(ids, (QList<int>{1, 4, 6, 7})); // draw points, card texts, card names, scans
    manager.get_exe_section()->get_section_draw_text().get_text_list()[0]->set_str(QStringLiteral("Drawn"));
    // The nested folder does not exist yet; save_file has to create it.
    const QString out = folder.filePath("direct/exe"); // created on the way
    manager.save_file(out);

    QCOMPARE(QDir(out).entryList(QDir::Files), MSD_NAMES);
    const QList<QList<QByteArray>> texts{fixture.scan_texts, fixture.card_names, fixture.card_misc_texts,
                                         fixture.draw_texts};
    for (int k = 0; k < 4; ++k) {
        const QByteArray msd = testsupport::read_file(QDir(out).filePath(MSD_NAMES[k]));
        // Each file on disk must equal what produce_msd gives for its type.
        QCOMPARE(msd, manager.get_exe_section()->produce_msd(ExeManager::MSD_FILES[k].msd_type));
        QList<QByteArray> expected = texts[k];
        // k == 3 is draw_point.msd, whose first text was edited; the .msd stores texts with a
        // trailing zero byte.
        if (k == 3)
            expected[0] = game_data().translate_str_to_hex(QStringLiteral("Drawn")) + QByteArray(1, '\0');
        QCOMPARE(testsupport::read_msd(msd).texts, expected);
    }
}

void ExeManagerTest::executable_is_only_read()
{
    QTemporaryDir folder;
    const QByteArray bytes = ExeFixture::standard(game_data(), game_data().exe_data_json).bytes();
    const QString exe_path = folder.filePath("FF8_EN.exe");
    QVERIFY(testsupport::write_file(exe_path, bytes));
    // Owner-read only, so the test checks that loading and saving succeed and that the
    // executable's bytes are unchanged.
    QVERIFY(QFile::setPermissions(exe_path, QFile::ReadOwner));

    ExeManager manager(game_data());
    manager.load_file(exe_path);
    manager.get_exe_section()->get_section_card_name().get_text_list()[1]->set_str(QStringLiteral("Bite Bug!"));
    manager.save_file(folder.path());
    QCOMPARE(testsupport::read_file(exe_path), bytes);
}

void ExeManagerTest::one_table_that_cannot_be_built_writes_nothing()
{
    QTemporaryDir folder;
    ExeManager manager(game_data());
    manager.load_data(ExeFixture::standard(game_data(), game_data().exe_data_json).bytes());
    // The previous .msd files of the folder stay as they were.
    const QString old_scans = folder.filePath("battle_scans.msd");
    QVERIFY(testsupport::write_file(old_scans, "old"));
    // 110 names of 700 bytes overflow the card name table's 2-byte offsets; the scan file, written
    // first, builds fine.
    for (const auto& text : manager.get_exe_section()->get_section_card_name().get_text_list())
        text->set_str(QString(699, QLatin1Char('a')));
    // The card name table fails after the scan file has been built, yet the test expects nothing
    // to reach disk.
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.save_file(folder.path()));
    QCOMPARE(testsupport::read_file(old_scans), QByteArray("old"));
    // No new file appears: the scan file that built fine is not written either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"battle_scans.msd"});
}

void ExeManagerTest::failed_load_keeps_the_loaded_executable()
{
    QTemporaryDir folder;
    ExeManager manager(game_data());
    manager.load_data(ExeFixture::standard(game_data(), game_data().exe_data_json).bytes());
    SectionExeFile* loaded = manager.get_exe_section();
    // 16 bytes is too short for an executable, so load_file throws ValueError.
    QVERIFY(testsupport::write_file(folder.filePath("short.exe"), QByteArray(16, 'x')));
    QVERIFY_THROWS_EXCEPTION(ValueError, manager.load_file(folder.filePath("short.exe")));
    QVERIFY_THROWS_EXCEPTION(FileNotFoundError, manager.load_file(folder.filePath("missing.exe")));
    // Same pointer: neither failed load replaced or freed the loaded section.
    QCOMPARE(manager.get_exe_section(), loaded);
}

QTEST_GUILESS_MAIN(ExeManagerTest)
#include "exemanager_test.moc"

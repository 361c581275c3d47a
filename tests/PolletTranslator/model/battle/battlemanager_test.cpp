/*
 * Tests BattleManager on monster .dat files built from MonsterFixture: loading them, editing the
 * FF8Text rows of each section and saving them back. Each test writes fixture bytes into the
 * shared temporary folder with put, loads them through add_file, edits texts reached from
 * get_section_list and calls save_all_file. It then checks the raw bytes with read_file, or
 * rereads the file in a fresh manager through texts_in. The one GameData, loaded in initTestCase,
 * both encodes the fixture strings and is handed to every manager, so names and texts decode back
 * to the same strings.
 */
#include "battle/battlemanager.h"

#include "gamedata.h"
#include "monsterfixture.h"
#include "outputcapture.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using testsupport::MonsterFixture;
using testsupport::read_file;

class BattleManagerTest : public QObject {
    Q_OBJECT

private:
    // Shared by every manager and by encode; initTestCase must load its AI reference and stat
    // tables before any test runs.
    GameData m_game_data;
    // One folder for all tests, so each test writes under its own c0mNNN.dat names to keep files
    // from colliding.
    QTemporaryDir m_dir;

    QByteArray encode(const QString& text) { return m_game_data.translate_str_to_hex(text); }

    // Replaces the sample's battle texts with text_count texts "<name> says <t>". For example,
    // ("Geezard", 2) gives "Geezard says 0" and "Geezard says 1", so the manager shows 1 +
    // text_count rows, with the name as row 0.
    MonsterFixture monster(const QString& name, int text_count)
    {
        MonsterFixture fixture = MonsterFixture::sample(encode(name));
        fixture.battle_texts.clear();
        for (int t = 0; t < text_count; ++t)
            fixture.battle_texts.append(encode(QStringLiteral("%1 says %2").arg(name).arg(t)));
        return fixture;
    }

    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        // qFatal stops the whole run, since every later check would read a file that is not there.
        if (!testsupport::write_file(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Reads the saved file as a new load would, in a manager of its own. A rejected file yields
    // the single entry "<garbage>", so the comparison fails with a readable value instead of an
    // exception. Only the first section is read, which is the only one after a single add_file.
    QStringList texts_in(const QString& path)
    {
        BattleManager reread(m_game_data);
        if (!reread.add_file(path))
            return {QStringLiteral("<garbage>")};
        QStringList texts;
        for (FF8Text* text : reread.get_section_list().first().texts)
            texts.append(text->get_str());
        return texts;
    }

private slots:
    void initTestCase()
    {
        m_game_data.load_ai_reference_data();
        m_game_data.load_stat_data();
        QVERIFY(m_dir.isValid());
    }

    // Three files with a garbage one in the middle: two monsters; the first is written back byte for
    // byte, the edit lands in the third file, the garbage file is not touched.
    void garbage_file_among_good_ones()
    {
        const QByteArray first = monster(QStringLiteral("Bite Bug"), 2).build();
        MonsterFixture broken = monster(QStringLiteral("Broken"), 1);
        // With nb_section forced to 10, the test expects add_file to refuse this file and log it
        // as garbage.
        broken.nb_section = 10;
        const QByteArray garbage = broken.build();
        const QByteArray third = monster(QStringLiteral("Glacial Eye"), 3).build();
        const QStringList paths{put(QStringLiteral("c0m001.dat"), first), put(QStringLiteral("c0m002.dat"), garbage),
                                put(QStringLiteral("c0m003.dat"), third)};

        BattleManager manager(m_game_data);
        // Collects what the manager logs, so the "Garbage file" line can be checked.
        OutputCapture capture;
        QList<bool> added;
        for (const QString& path : paths)
            added.append(manager.add_file(path));
        QVERIFY(capture.text().contains(QStringLiteral("Garbage file c0m002.dat")));
        // A garbage file makes add_file return false rather than throw.
        QCOMPARE(added, (QList<bool>{true, false, true}));
        QCOMPARE(manager.get_section_list().size(), 2);
        QCOMPARE(manager.file_list(), (QStringList{paths[0], paths[2]}));
        // The refused file leaves no section and no file-list entry, so the third file gets
        // section id 1: ids follow accepted files, not their order on disk.
        QCOMPARE(manager.get_section_list()[1].id, 1);
        QCOMPARE(manager.get_section_list()[1].name, QStringLiteral("Glacial Eye"));

        // Row 2 is battle text 1, because row 0 is the name.
        manager.get_section_list()[1].texts[2]->set_str(QStringLiteral("Brrr"));
        manager.save_all_file();

        // The unedited first file must be written back unchanged, and the refused file must not be
        // rewritten at all.
        QCOMPARE(read_file(paths[0]), first);
        QCOMPARE(read_file(paths[1]), garbage);
        QCOMPARE(texts_in(paths[2]), (QStringList{QStringLiteral("Glacial Eye"), QStringLiteral("Glacial Eye says 0"),
                                                  QStringLiteral("Brrr"), QStringLiteral("Glacial Eye says 2")}));
    }

    // Twelve battle texts give thirteen rows; row 3 is battle text 2, and a new name is saved too.
    void name_and_battle_texts()
    {
        const QString path = put(QStringLiteral("c0m010.dat"), monster(QStringLiteral("T-Rexaur"), 12).build());
        BattleManager manager(m_game_data);
        QVERIFY(manager.add_file(path));
        const BattleTextSection& section = manager.get_section_list().first();
        // 12 battle texts plus the name row give 13.
        QCOMPARE(section.texts.size(), 13);
        QCOMPARE(section.texts[0]->get_str(), QStringLiteral("T-Rexaur"));
        QCOMPARE(section.texts[12]->get_str(), QStringLiteral("T-Rexaur says 11"));

        section.texts[0]->set_str(QStringLiteral("Rex"));
        section.texts[3]->set_str(QStringLiteral("Roar"));
        manager.save_all_file();

        const QStringList saved = texts_in(path);
        QCOMPARE(saved.size(), 13);
        QCOMPARE(saved[0], QStringLiteral("Rex"));
        QCOMPARE(saved[3], QStringLiteral("Roar"));
        // The neighbouring row keeps its text, so an edit does not shift the other rows.
        QCOMPARE(saved[2], QStringLiteral("T-Rexaur says 1"));
    }

    // A monster without battle texts is its name alone.
    void monster_without_texts()
    {
        const QString path = put(QStringLiteral("c0m011.dat"), monster(QStringLiteral("Geezard"), 0).build());
        BattleManager manager(m_game_data);
        QVERIFY(manager.add_file(path));
        // With zero battle texts only the name row remains.
        QCOMPARE(manager.get_section_list().first().texts.size(), 1);
    }

    // A name too long for its field stops the save before any file is written.
    void save_is_all_or_nothing()
    {
        const QByteArray first = monster(QStringLiteral("Bite Bug"), 1).build();
        const QByteArray second = monster(QStringLiteral("Funguar"), 1).build();
        const QString path1 = put(QStringLiteral("c0m020.dat"), first);
        const QString path2 = put(QStringLiteral("c0m021.dat"), second);
        BattleManager manager(m_game_data);
        QVERIFY(manager.add_file(path1));
        QVERIFY(manager.add_file(path2));
        manager.get_section_list()[0].texts[1]->set_str(QStringLiteral("Changed"));
        manager.get_section_list()[1].texts[0]->set_str(QStringLiteral("A name far too long for its field"));
        try {
            manager.save_all_file();
            // Reached only if save_all_file returns without throwing.
            QFAIL("no error");
        } catch (const QuillaneError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("c0m021.dat")), qPrintable(error.message()));
        }
        // The first file's edit was valid and came before the failing one. It is still not on
        // disk, so every file is checked before any is written.
        QCOMPARE(read_file(path1), first);
        QCOMPARE(read_file(path2), second);
    }

    // A file that cannot be read throws and leaves the lists as they were; reset empties them.
    void missing_file_and_reset()
    {
        const QString path = put(QStringLiteral("c0m030.dat"), monster(QStringLiteral("Bite Bug"), 1).build());
        BattleManager manager(m_game_data);
        QVERIFY(manager.add_file(path));
        // Unlike a garbage file, a path that does not exist throws FileNotFoundError instead of
        // returning false.
        QVERIFY_THROWS_EXCEPTION(FileNotFoundError, manager.add_file(m_dir.filePath(QStringLiteral("c0m099.dat"))));
        QCOMPARE(manager.monster_count(), 1);
        QCOMPARE(manager.get_section_list().size(), 1);
        // reset clears the sections, the file list and the monster count together.
        manager.reset();
        QCOMPARE(manager.monster_count(), 0);
        QVERIFY(manager.get_section_list().isEmpty());
        QVERIFY(manager.file_list().isEmpty());
    }
};

// Runs without a GUI; the .moc include is needed because the Q_OBJECT class is declared in this
// .cpp.
QTEST_GUILESS_MAIN(BattleManagerTest)
#include "battlemanager_test.moc"

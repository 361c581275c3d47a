/*
 * Tests InstallEdit against a 2013-style install fixture whose Data tree is made read-only, so
 * every save has to land in the "direct" mod folder inside the game folder. ReadOnlyInstall writes
 * the fixture, records folder_snapshot of the game folder (given "direct"), waits, locks Data, and
 * only then builds the GameInstall. Each test calls prepare, may write the open paths as an editor
 * would, then calls publish or remove_mod_copies. It then checks the mod copies, and uses
 * untouched() to check that the snapshot still matches the one taken before Data was locked.
 */
#include "installedit.h"

#include "atomicfile.h"
#include "gameinstall.h"
#include "installfixture.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

namespace {

// Game-relative paths listed by the fixture; prepare resolves them through require, so an unlisted
// path fails there.
const QString KERNEL = QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin");
const QString MENU = QStringLiteral("Data/lang-en/menu.fs/eng/menu/mngrp.bin");
const QString MENU_HEADER = QStringLiteral("Data/lang-en/menu.fs/eng/menu/mngrphd.bin");

// A 2013 install whose files cannot be written; its game folder stays writable for the mod folder
// "direct" inside it, as the loader wants it.
struct ReadOnlyInstall {
    // dir holds the game folder and stays alive for the whole test; stage receives staged copies,
    // and the tests check that staged paths start inside it.
    QTemporaryDir dir;
    QTemporaryDir stage;
    QMap<QString, QPair<QByteArray, QDateTime>> before;
    std::unique_ptr<GameInstall> install;

    ReadOnlyInstall()
    {
        if (!write_install_fixture(dir.path(), InstallFixture{}))
            qFatal("cannot write the install");
        // Taken before Data is locked, so untouched() compares against the fixture exactly as
        // written.
        before = folder_snapshot(dir.path(), QStringLiteral("direct"));
        QTest::qWait(20); // a write now would show in the times
        // Locking Data before GameInstall exists means any write into game files fails instead of
        // passing unnoticed; the destructor body unlocks it before the QTemporaryDir members are
        // destroyed, so they can delete the tree.
        set_tree_writable(dir.filePath(QStringLiteral("Data")), false);
        install = std::make_unique<GameInstall>(dir.path());
    }
    ~ReadOnlyInstall() { set_tree_writable(dir.filePath(QStringLiteral("Data")), true); }
    // Maps a path relative to the mod folder, e.g. mod("eng/kernel.bin") gives
    // <dir>/direct/eng/kernel.bin.
    QString mod(const QString& relative) const { return QDir(dir.filePath(QStringLiteral("direct"))).filePath(relative); }
    bool untouched() const { return folder_snapshot(dir.path(), QStringLiteral("direct")) == before; }
    // language_only selects the per-language mod copy (eng/kernel.bin instead of kernel.bin);
    // prefer_mod false stages the game's bytes even when a mod copy exists.
    InstallEdit prepare(const QString& path, bool language_only = false, bool prefer_mod = true) const
    {
        return InstallEdit::prepare(*install, install->require(path), {QString(), language_only}, stage.path(), prefer_mod);
    }
};

} // namespace

class InstallEditTest : public QObject {
    Q_OBJECT

private slots:
    void a_save_goes_to_the_mod_folder_only_data()
    {
        QTest::addColumn<bool>("language_only");
        QTest::addColumn<QString>("target");
        QTest::newRow("every language") << false << "kernel.bin";
        QTest::newRow("language only") << true << "eng/kernel.bin";
    }
    void a_save_goes_to_the_mod_folder_only()
    {
        QFETCH(bool, language_only);
        QFETCH(QString, target);
        ReadOnlyInstall game;
        InstallEdit edit = game.prepare(KERNEL, language_only);
        // With no mod copy yet, the edit comes from the game and is staged as a copy of the game's
        // bytes.
        QVERIFY(!edit.from_mod());
        QVERIFY(edit.staged());
        QCOMPARE(edit.files().size(), 1);
        const QString staged = edit.open_paths().first();
        QVERIFY(staged.startsWith(game.stage.path()));
        QCOMPARE(read_file(staged), game.install->read(KERNEL));
        QCOMPARE(edit.files().first().mod_path, game.mod(target));
        QVERIFY(!QFile::exists(game.mod(target)));

        // The editor writes its open file; the save carries it on.
        const QByteArray edited = QByteArray("EDITED") + QByteArray(10, '\xFF') + QByteArray(1, '\0');
        // The edited bytes include 0xFF and a trailing NUL, so the comparison also covers bytes
        // that are not text.
        write_file_atomically(staged, edited);
        edit.publish(*game.install);
        QCOMPARE(read_file(game.mod(target)), edited);
        // After the first publish, the same edit reports that it now comes from the mod folder.
        QVERIFY(edit.from_mod());
        QVERIFY(game.untouched());

        // A second save writes the copy again, whole.
        write_file_atomically(staged, QByteArray("AGAIN"));
        edit.publish(*game.install);
        QCOMPARE(read_file(game.mod(target)), QByteArray("AGAIN"));
        QVERIFY(game.untouched());
    }

    // The loader's order: the language folder's copy before the shared one.
    void reopening_prefers_the_mod_copy()
    {
        ReadOnlyInstall game;
        QVERIFY(QDir().mkpath(game.mod(QStringLiteral("eng"))));
        // Both the shared and the English copy exist; prepare picks eng/kernel.bin even though
        // language_only is false.
        QVERIFY(write_file(game.mod(QStringLiteral("kernel.bin")), "shared copy"));
        QVERIFY(write_file(game.mod(QStringLiteral("eng/kernel.bin")), "english copy"));
        InstallEdit edit = game.prepare(KERNEL);
        QVERIFY(edit.from_mod());
        // An existing copy is opened in place: its open path is the mod file itself, not a staged
        // copy.
        QVERIFY(!edit.staged());
        QCOMPARE(edit.open_paths(), QStringList{game.mod(QStringLiteral("eng/kernel.bin"))});
        QCOMPARE(edit.files().first().mod_path, game.mod(QStringLiteral("eng/kernel.bin")));
        edit.publish(*game.install); // the editor wrote the copy itself: nothing to carry
        QCOMPARE(read_file(game.mod(QStringLiteral("eng/kernel.bin"))), QByteArray("english copy"));

        // Asked for the game's file, the copies are left alone and the game's bytes are staged.
        const InstallEdit fresh = game.prepare(KERNEL, false, false);
        QVERIFY(!fresh.from_mod());
        QCOMPARE(read_file(fresh.open_paths().first()), game.install->read(KERNEL));
    }

    void revert_removes_the_copy_and_its_empty_folders()
    {
        ReadOnlyInstall game;
        // Publishing without any editor write still creates eng/kernel.bin, holding the staged
        // game bytes.
        InstallEdit edit = game.prepare(KERNEL, true);
        edit.publish(*game.install);
        QVERIFY(QFile::exists(game.mod(QStringLiteral("eng/kernel.bin"))));
        // keep.txt was not written by the edit; remove_mod_copies returns only the copies it
        // removed, deletes the emptied eng folder and leaves this file.
        QVERIFY(write_file(game.mod(QStringLiteral("keep.txt")), "not ours"));
        QCOMPARE(edit.remove_mod_copies(), QStringList{game.mod(QStringLiteral("eng/kernel.bin"))});
        QVERIFY(!QFileInfo::exists(game.mod(QStringLiteral("eng"))));
        QVERIFY(QFile::exists(game.mod(QStringLiteral("keep.txt"))));
        QVERIFY(!edit.from_mod());
        QVERIFY(game.untouched());
        // After the revert, preparing again finds no mod copy.
        QCOMPARE(game.prepare(KERNEL).from_mod(), false);
    }

    // A menu archive and its header are opened, saved and reverted together, whichever is chosen.
    void a_menu_archive_and_its_header_are_one_set()
    {
        ReadOnlyInstall game;
        // Choosing the header still yields both files, archive first and header second, each
        // staged under its own file name.
        InstallEdit edit = game.prepare(MENU_HEADER);
        QCOMPARE(edit.kind(), GameFileKind::MENU_ARCHIVE);
        QCOMPARE(edit.files().size(), 2);
        QCOMPARE(edit.files()[0].game_path, MENU);
        QCOMPARE(edit.files()[1].game_path, MENU_HEADER);
        const QStringList staged = edit.open_paths();
        QCOMPARE(QFileInfo(staged[0]).fileName(), QStringLiteral("mngrp.bin"));
        QCOMPARE(QFileInfo(staged[1]).fileName(), QStringLiteral("mngrphd.bin"));
        write_files_atomically({{staged[0], "archive"}, {staged[1], "header"}});

        QList<int> renames;
        set_atomic_write_rename_hook([&renames](int renamed) { renames << renamed; });
        edit.publish(*game.install);
        // The hook is cleared right after publish so that later atomic writes are not recorded
        // into renames.
        set_atomic_write_rename_hook({});
        QCOMPARE(renames, (QList<int>{0, 1, 2})); // a journaled set: the journal first, then both renames
        QCOMPARE(read_file(game.mod(QStringLiteral("menu/mngrp.bin"))), QByteArray("archive"));
        QCOMPARE(read_file(game.mod(QStringLiteral("menu/mngrphd.bin"))), QByteArray("header"));
        QVERIFY(game.untouched());

        // Both copies there: opened in place. One of them gone: staged from what is left.
        QVERIFY(!game.prepare(MENU).staged());
        QVERIFY(QFile::remove(game.mod(QStringLiteral("menu/mngrphd.bin"))));
        // Only the archive copy is left, so it is staged from the mod folder while the header is
        // staged from the game; the header's mod_path still names the mod location.
        const InstallEdit partial = game.prepare(MENU);
        QVERIFY(partial.staged());
        QVERIFY(partial.from_mod());
        QCOMPARE(read_file(partial.open_paths()[0]), QByteArray("archive"));
        QCOMPARE(read_file(partial.open_paths()[1]), game.install->read(MENU_HEADER));
        QCOMPARE(partial.files()[1].mod_path, game.mod(QStringLiteral("menu/mngrphd.bin")));
    }

    // The executable is staged to be read; its texts go to the mod folder's exe folder.
    void the_executable_saves_its_texts_to_the_exe_folder()
    {
        ReadOnlyInstall game;
        // The executable gets an empty mod_path, so publish has no copy of it to write; its
        // save_folder is exe, or eng/exe when language_only is set.
        const InstallEdit edit = game.prepare(QStringLiteral("FF8_EN.exe"));
        QCOMPARE(edit.save_folder(), game.mod(QStringLiteral("exe")));
        QCOMPARE(edit.files().first().mod_path, QString());
        QVERIFY(!edit.staged());
        QCOMPARE(read_file(edit.open_paths().first()), game.install->read(QStringLiteral("FF8_EN.exe")));
        QCOMPARE(game.prepare(QStringLiteral("FF8_EN.exe"), true).save_folder(), game.mod(QStringLiteral("eng/exe")));
    }

    void refuses_a_file_that_is_not_listed()
    {
        ReadOnlyInstall game;
        // The path is not listed in the fixture, so preparing it throws LookupError.
        QVERIFY_THROWS_EXCEPTION(LookupError, game.prepare(QStringLiteral("Data/lang-en/main.fs/eng/nothing.bin")));
    }
};

QTEST_GUILESS_MAIN(InstallEditTest)
#include "installedit_test.moc"

/*
 * Exercises write_file_atomically, write_files_atomically and recover_interrupted_writes on files
 * in a QTemporaryDir. An interruption is simulated through the rename hook: KillAfter throws
 * Killed once a given number of renames is reached, and interrupted_write writes an old set, then
 * starts a new set and expects that throw. Each test then checks file contents, Unix permissions,
 * the exact names left in the folder, or the messages recovery returns when a file of an
 * interrupted set is opened. The hook stays installed until it is reset, so each KillAfter clears
 * it again when it goes out of scope.
 */
#include "atomicfile.h"

#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::read_file;
using testsupport::write_file;

namespace {

// An exception type of the test's own, so interrupted_write catches only the simulated kill and
// lets every error of the library reach QtTest.
struct Killed {};

// Stops a journaled write after `renames` renames, as a kill would.
struct KillAfter {
    explicit KillAfter(int renames)
    {
        // The hook gets the number of renames done so far; throwing from inside it stops the write
        // at that point, as if the process had died. The rows with 0 expect a stop after the
        // journal but before any rename.
        set_atomic_write_rename_hook([renames](int done) {
            if (done == renames)
                throw Killed{};
        });
    }
    // Resetting in the destructor also clears the hook when a QVERIFY returns early, so a later
    // write in the same run is never stopped.
    ~KillAfter() { set_atomic_write_rename_hook({}); }
};

using Files = QList<QPair<QString, QByteArray>>;

// Turns bare names into paths inside dir and keeps their order, which is the order the set is
// written in.
Files in_folder(const QTemporaryDir& dir, const Files& files)
{
    Files out;
    for (const auto& [name, data] : files)
        out.append({dir.filePath(name), data});
    return out;
}

QStringList names_in(const QTemporaryDir& dir)
{
    // QDir::Hidden makes hidden leftovers count too, and sorting makes the comparison independent
    // of the order the file system lists them in.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// Writes `old_files`, then `new_files` over them, killed after `renames` renames.
void interrupted_write(const QTemporaryDir& dir, const Files& old_files, const Files& new_files, int renames,
                       const AtomicWriteOptions& options = {})
{
    // A failing QVERIFY returns only from this helper; the caller goes on, and QtTest has already
    // marked the test as failed.
    for (const auto& [path, data] : in_folder(dir, old_files))
        QVERIFY(write_file(path, data));
    // Declared before the write so the hook is active for it, and removed at the end of this
    // function even when the write throws.
    const KillAfter kill(renames);
    bool killed = false;
    try {
        write_files_atomically(in_folder(dir, new_files), options);
    } catch (const Killed&) {
        killed = true;
    }
    // Fails if the write finished without reaching the rename count, for example when `renames` is
    // larger than the number of renames the set needs.
    QVERIFY(killed);
}

const Files OLD_PAIR{{"mngrp.bin", "old archive"}, {"mngrphd.bin", "old header"}};
// The new archive is longer than the old one, so a file left half new and half old is told apart
// by its size as well as its bytes.
const Files NEW_PAIR{{"mngrp.bin", "new archive, longer"}, {"mngrphd.bin", "new header"}};
const Files OLD_TRIPLE{{"field.fi", "old fi"}, {"field.fl", "old fl"}, {"field.fs", "old fs"}};
const Files NEW_TRIPLE{{"field.fi", "new fi"}, {"field.fl", "new fl"}, {"field.fs", "new fs!"}};

QByteArray monster(int number, const char* state)
{
    return QByteArray(state) + QByteArray::number(number);
}

// Five files c0m001.dat to c0m005.dat; monsters("old") gives the contents "old1" to "old5".
Files monsters(const char* state)
{
    Files files;
    for (int i = 1; i <= 5; ++i)
        files.append({QStringLiteral("c0m00%1.dat").arg(i), monster(i, state)});
    return files;
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    void files_written_together();
    void one_unwritable_file_writes_none();
    void replace_keeps_permissions_data();
    void replace_keeps_permissions();
    void new_file_gets_the_usual_permissions();
    void save_removes_only_our_leftovers();
    void interrupted_set_is_completed_on_open_data();
    void interrupted_set_is_completed_on_open();
    void interrupted_backup_refresh_never_leaves_a_mixed_set();
    void set_without_new_files_is_put_back_from_backups();
    void set_that_cannot_be_repaired_is_left_and_said();
    void file_changed_since_is_not_overwritten();
    void journal_of_other_files_is_left_alone();
    void save_over_an_interrupted_set_repairs_it_first();
};

void AtomicFileTest::files_written_together()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("mngrp.bin");
    const QString second = dir.filePath("mngrphd.bin");
    QVERIFY(write_file(first, "old"));
    // first exists and second does not, so the set mixes a replacement and a new file; the last
    // check shows no temporary or journal is left behind.
    write_files_atomically({{first, "archive"}, {second, "header"}});
    QCOMPARE(read_file(first), QByteArray("archive"));
    QCOMPARE(read_file(second), QByteArray("header"));
    QCOMPARE(names_in(dir), (QStringList{"mngrp.bin", "mngrphd.bin"}));
}

void AtomicFileTest::one_unwritable_file_writes_none()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("mngrp.bin");
    QVERIFY(write_file(first, "old"));
    // The second path lies in a folder that does not exist, so the whole set fails with
    // FileAccessError before first is touched, and no temporary of first stays in the folder.
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             write_files_atomically({{first, "archive"}, {dir.filePath("missing/mngrphd.bin"), "x"}}));
    QCOMPARE(read_file(first), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"mngrp.bin"});
}

void AtomicFileTest::replace_keeps_permissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("backups");
    // A count of 1 goes through the single-file writer, larger counts through the set writer;
    // backups are only asked for with sets.
    QTest::newRow("0644, one file") << 0644 << 1 << false;
    QTest::newRow("0444, one file") << 0444 << 1 << false;
    QTest::newRow("0640, one file") << 0640 << 1 << false;
    QTest::newRow("0644, a pair") << 0644 << 2 << false;
    QTest::newRow("0444, a triple with backups") << 0444 << 3 << true;
    QTest::newRow("0755, a triple with backups") << 0755 << 3 << true;
}

void AtomicFileTest::replace_keeps_permissions()
{
#ifdef Q_OS_WIN
    QSKIP("Windows files have no Unix permission bits");
#endif
    QFETCH(int, mode);
    QFETCH(int, files);
    QFETCH(bool, backups);
    // Maps an octal mode onto Qt flags one bit at a time; 0640 gives ReadOwner, WriteOwner and
    // ReadGroup.
    const auto permissions = [](int bits) {
        QFileDevice::Permissions out;
        const std::pair<int, QFileDevice::Permission> map[] = {
            {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner}, {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup}, {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
        for (const auto& [bit, flag] : map)
            if (bits & bit)
                out |= flag;
        return out;
    };
    const QFileDevice::Permissions wanted = permissions(mode);
    // QFile::permissions also reports the ReadUser, WriteUser and ExeUser flags of the current
    // user; masking with 0777 keeps just the nine Unix bits compared here.
    const QFileDevice::Permissions mask = permissions(0777);
    QTemporaryDir dir;
    Files written;
    for (int i = 0; i < files; ++i) {
        const QString path = dir.filePath(QStringLiteral("file%1.bin").arg(i));
        QVERIFY(write_file(path, "old"));
        // Set after writing the old content, so with 0444 the replacement has to succeed on a file
        // that is itself read-only.
        QVERIFY(QFile::setPermissions(path, wanted));
        written.append({path, "new content"});
    }
    if (files == 1) {
        write_file_atomically(written[0].first, written[0].second);
    } else {
        AtomicWriteOptions options;
        options.keep_backups = backups;
        write_files_atomically(written, options);
    }
    for (const auto& [path, data] : written) {
        QCOMPARE(read_file(path), data);
        QCOMPARE(QFile::permissions(path) & mask, wanted);
        // With keep_backups the .bak copy of each file must carry the same mode as the file it
        // preserves.
        if (backups)
            QCOMPARE(QFile::permissions(path + ".bak") & mask, wanted);
    }
}

void AtomicFileTest::new_file_gets_the_usual_permissions()
{
    QTemporaryDir dir;
    // A file created the plain way gives the permissions the process normally yields; files the
    // writers create from nothing must end up with exactly the same.
    QFile usual(dir.filePath("usual.bin"));
    QVERIFY(usual.open(QIODevice::WriteOnly));
    usual.close();
    write_file_atomically(dir.filePath("single.bin"), "x");
    write_files_atomically({{dir.filePath("a.bin"), "a"}, {dir.filePath("b.bin"), "b"}});
    for (const char* name : {"single.bin", "a.bin", "b.bin"})
        QCOMPARE(QFile::permissions(dir.filePath(name)), QFile::permissions(usual.fileName()));
}

void AtomicFileTest::save_removes_only_our_leftovers()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("c0m001.dat");
    QVERIFY(write_file(target, "old"));
    // A full-size temporary left by a killed save, and files of the user's that only look alike.
    QVERIFY(write_file(target + ".kelvorn-Ab12Cd.tmp", QByteArray(4096, 'x')));
    QVERIFY(write_file(target + ".kelvorn-notes.tmp", "mine"));
    QVERIFY(write_file(target + ".backup", "mine"));
    QVERIFY(write_file(dir.filePath("c0m002.dat.kelvorn-Ab12Cd.tmp"), "another target's"));
    write_file_atomically(target, "new");
    QCOMPARE(read_file(target), QByteArray("new"));
    // Only the full-size temporary of c0m001.dat is gone; the look-alike names of the user's and
    // the temporary of another target survive the save.
    QCOMPARE(names_in(dir), (QStringList{"c0m001.dat", "c0m001.dat.backup", "c0m001.dat.kelvorn-notes.tmp",
                                         "c0m002.dat.kelvorn-Ab12Cd.tmp"}));
}

void AtomicFileTest::interrupted_set_is_completed_on_open_data()
{
    QTest::addColumn<Files>("old_files");
    QTest::addColumn<Files>("new_files");
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("renames");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    // The message lists the files renamed before the kill; with job "import" the set is named by
    // its job instead of its files, as the monster row shows.
    QTest::newRow("menu archive pair, opened by its header")
        << OLD_PAIR << NEW_PAIR << "save" << 1 << "mngrphd.bin"
        << "The last save of mngrp.bin and mngrphd.bin was interrupted after 1 of 2 files (mngrp.bin); it has been "
           "completed.";
    QTest::newRow("archive triple")
        << OLD_TRIPLE << NEW_TRIPLE << "save" << 2 << "field.fs"
        << "The last save of field.fi, field.fl and field.fs was interrupted after 2 of 3 files (field.fi, field.fl); "
           "it has been completed.";
    QTest::newRow("killed after the journal, before any rename")
        << OLD_PAIR << NEW_PAIR << "save" << 0 << "mngrp.bin"
        << "The last save of mngrp.bin and mngrphd.bin was interrupted after 0 of 2 files; it has been completed.";
    QTest::newRow("killed after the last rename")
        << OLD_PAIR << NEW_PAIR << "save" << 2 << "mngrp.bin"
        << "The last save of mngrp.bin and mngrphd.bin was interrupted after 2 of 2 files (mngrp.bin, mngrphd.bin); "
           "it has been completed.";
    QTest::newRow("batch of monster files")
        << monsters("old") << monsters("new") << "import" << 2 << "c0m005.dat"
        << "The last import was interrupted after 2 of 5 files (c0m001.dat, c0m002.dat); it has been completed.";
}

void AtomicFileTest::interrupted_set_is_completed_on_open()
{
    QFETCH(Files, old_files);
    QFETCH(Files, new_files);
    QFETCH(QString, job);
    QFETCH(int, renames);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    QTemporaryDir dir;
    AtomicWriteOptions options;
    options.job = job;
    interrupted_write(dir, old_files, new_files, renames, options);
    // Only a kill after some but not all renames leaves a mixed set; with 0 renames nothing is new
    // yet and with all of them the last file is already new.
    if (renames > 0 && renames < new_files.size()) {
        // The fault: the first files are new, the others old.
        QCOMPARE(read_file(dir.filePath(new_files[0].first)), new_files[0].second);
        QCOMPARE(read_file(dir.filePath(new_files.last().first)), old_files.last().second);
    }

    // Recovery starts from any one file of the set, here whichever `opened` names, and returns one
    // message for the set.
    QCOMPARE(recover_interrupted_writes({dir.filePath(opened)}), QStringList{message});
    QStringList expected;
    for (const auto& [name, data] : new_files) {
        QCOMPARE(read_file(dir.filePath(name)), data);
        expected << name;
    }
    expected.sort();
    // Comparing every name in the folder shows recovery also removed the journal and all
    // temporaries.
    QCOMPARE(names_in(dir), expected);
    // A second open finds nothing to do, so the message is given only once.
    QVERIFY(recover_interrupted_writes({dir.filePath(opened)}).isEmpty());
}

void AtomicFileTest::interrupted_backup_refresh_never_leaves_a_mixed_set()
{
    QTemporaryDir dir;
    AtomicWriteOptions options;
    options.keep_backups = true;
    for (const auto& [path, data] : in_folder(dir, OLD_TRIPLE))
        QVERIFY(write_file(path + ".bak", "older " + data));
    // The backups are renamed first: killed after the first one, only field.fi.bak is refreshed.
    interrupted_write(dir, OLD_TRIPLE, NEW_TRIPLE, 1, options);
    // After one rename only the first backup holds the current old content; the other two are
    // still the older ones.
    QCOMPARE(read_file(dir.filePath("field.fi.bak")), QByteArray("old fi"));
    QCOMPARE(read_file(dir.filePath("field.fl.bak")), QByteArray("older old fl"));

    // The count is 0 of 3: the refreshed backup is not one of the set's files, and the message
    // adds where the previous versions are kept.
    QCOMPARE(recover_interrupted_writes({dir.filePath("field.fs")}),
             QStringList{"The last save of field.fi, field.fl and field.fs was interrupted after 0 of 3 files; it has "
                         "been completed. The .bak files hold the files as they were before it."});
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read_file(dir.filePath(NEW_TRIPLE[i].first)), NEW_TRIPLE[i].second);
        QCOMPARE(read_file(dir.filePath(OLD_TRIPLE[i].first + ".bak")), OLD_TRIPLE[i].second);
    }
    // Six names: three files and three backups, with no journal or temporary left.
    QCOMPARE(names_in(dir).size(), 6);
}

void AtomicFileTest::set_without_new_files_is_put_back_from_backups()
{
    QTemporaryDir dir;
    AtomicWriteOptions options;
    options.keep_backups = true;
    // Three backups and field.fi renamed; then the remaining new files are lost.
    interrupted_write(dir, OLD_TRIPLE, NEW_TRIPLE, 4, options);
    for (const QString& name : QDir(dir.path()).entryList({"*.tmp"}))
        QVERIFY(QFile::remove(dir.filePath(name)));

    const QStringList messages = recover_interrupted_writes({dir.filePath("field.fi")});
    QCOMPARE(messages.size(), 1);
    // Whatever the message names between (' and ') is copied from the message itself, so only the
    // words around it are fixed by the test.
    QCOMPARE(messages[0], "The last save of field.fi, field.fl and field.fs was interrupted after 1 of 3 files and "
                          "could not be completed (the new field.fl ('" +
                              messages[0].section("('", 1).section("')", 0, 0) +
                              "') is missing or damaged); the files have been put back as they were before it.");
    // Going back uses the backups, so each file holds its old content again and each backup still
    // holds the same.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(read_file(dir.filePath(OLD_TRIPLE[i].first)), OLD_TRIPLE[i].second);
        QCOMPARE(read_file(dir.filePath(OLD_TRIPLE[i].first + ".bak")), OLD_TRIPLE[i].second);
    }
    QCOMPARE(names_in(dir).size(), 6);
}

void AtomicFileTest::set_that_cannot_be_repaired_is_left_and_said()
{
    QTemporaryDir dir;
    // Without backups and without the new temporaries, the set can go neither forward nor back.
    interrupted_write(dir, OLD_PAIR, NEW_PAIR, 1);
    for (const QString& name : QDir(dir.path()).entryList({"*.tmp"}))
        QVERIFY(QFile::remove(dir.filePath(name)));
    const QStringList before = names_in(dir);

    const QStringList messages = recover_interrupted_writes({dir.filePath("mngrp.bin")});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("The last save of mngrp.bin and mngrphd.bin was interrupted after 1 of 2 files and "
                                    "cannot be repaired (the new mngrphd.bin ("),
             qPrintable(messages[0]));
    QVERIFY2(messages[0].contains("no copy of mngrp.bin as it was is left): mngrp.bin holds the new content, "
                                  "mngrphd.bin the previous one. Put them right from a copy of your own, then delete '"),
             qPrintable(messages[0]));
    QCOMPARE(names_in(dir), before); // the journal stays, and so does the message
    QCOMPARE(read_file(dir.filePath("mngrphd.bin")), QByteArray("old header"));
    // Opening the other file of the pair repeats the same message, since the journal is still
    // there.
    QCOMPARE(recover_interrupted_writes({dir.filePath("mngrphd.bin")}), messages);
}

void AtomicFileTest::file_changed_since_is_not_overwritten()
{
    QTemporaryDir dir;
    interrupted_write(dir, OLD_PAIR, NEW_PAIR, 1);
    // The header is overwritten after the kill, so its content no longer matches what the
    // interrupted save expected.
    QVERIFY(write_file(dir.filePath("mngrphd.bin"), "the user's own header"));
    const QStringList messages = recover_interrupted_writes({dir.filePath("mngrp.bin")});
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].startsWith("The last save of mngrp.bin and mngrphd.bin was interrupted after 1 of 2 files, "
                                    "and mngrphd.bin has been changed since: nothing was repaired."),
             qPrintable(messages[0]));
    // Recovery refuses and leaves the user's header as it is.
    QCOMPARE(read_file(dir.filePath("mngrphd.bin")), QByteArray("the user's own header"));
}

void AtomicFileTest::journal_of_other_files_is_left_alone()
{
    QTemporaryDir dir;
    interrupted_write(dir, OLD_PAIR, NEW_PAIR, 1);
    QVERIFY(write_file(dir.filePath("kernel.bin"), "kernel"));
    const QStringList before = names_in(dir);
    // kernel.bin is not in the journal, so opening it returns no message and changes no file.
    QVERIFY(recover_interrupted_writes({dir.filePath("kernel.bin")}).isEmpty());
    QCOMPARE(names_in(dir), before);
    // Saving another file of the folder keeps the set's temporaries: the set still needs them.
    write_file_atomically(dir.filePath("kernel.bin"), "new kernel");
    QCOMPARE(names_in(dir), before);
}

void AtomicFileTest::save_over_an_interrupted_set_repairs_it_first()
{
    QTemporaryDir dir;
    interrupted_write(dir, OLD_PAIR, NEW_PAIR, 1);
    // A new save of the same pair first settles the interrupted one; afterwards only the two files
    // remain, holding the third contents.
    write_files_atomically(in_folder(dir, {{"mngrp.bin", "third archive"}, {"mngrphd.bin", "third header"}}));
    QCOMPARE(read_file(dir.filePath("mngrp.bin")), QByteArray("third archive"));
    QCOMPARE(read_file(dir.filePath("mngrphd.bin")), QByteArray("third header"));
    QCOMPARE(names_in(dir), (QStringList{"mngrp.bin", "mngrphd.bin"}));
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomicfile_test.moc"

/*
 * Checks the folder helpers of fsfolders on trees built in temporary folders. delete_non_msd_files
 * keeps message and script files. delete_non_wmsetxx_obj_files keeps only wmset files with a
 * two-letter code and prunes the folders it empties. move_contents_and_delete_parents lifts
 * folders two levels down into a target and removes the base. Each helper returns a list of
 * failure messages, empty on success, and the tests also read the log through OutputCapture.
 */
#include "fsfolders.h"

#include "outputcapture.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each file holds its own relative path as content, and its parent folders are created first; a
// failed write stops the whole test run.
void make_files(const QString& root, const QStringList& relative_paths)
{
    for (const QString& relative : relative_paths) {
        const QString path = QDir(root).filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        if (!testsupport::write_file(path, relative.toUtf8()))
            qFatal("cannot write %s", qPrintable(path));
    }
}

// Every file and folder below root, relative, sorted; folders end in "/".
QStringList tree(const QString& root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // it.fileInfo() describes the entry next() just returned, which is how folders get their
        // "/".
        entries.append(QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString()));
    }
    entries.sort();
    return entries;
}

} // namespace

class FsFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void delete_non_msd_files_keeps_msd_and_jsm()
    {
        QTemporaryDir dir;
        make_files(dir.path(), {"a.MSD", "sub/b.jsm", "sub/c.txt", "sub/deeper/d.msd.bak", "e"});
        // An empty list means no failures were reported.
        QVERIFY(delete_non_msd_files(dir.path()).isEmpty());
        // Matching ignores case (.MSD is kept), .msd.bak and other names go, and the folder
        // emptied this way (sub/deeper) stays.
        QCOMPARE(tree(dir.path()), (QStringList{"a.MSD", "sub/", "sub/b.jsm", "sub/deeper/"}));
    }

    void delete_non_wmsetxx_obj_files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        // Only "wmset", two letters and ".obj" are kept, in any case.
        QTest::newRow("mixed case") << "WMSETfr.obj" << true;
        QTest::newRow("lower case") << "wmsetus.obj" << true;
        // Two digits in place of the letters are not kept.
        QTest::newRow("digits") << "wmset01.obj" << false;
        QTest::newRow("backup") << "wmsetfr.obj.bak" << false;
        QTest::newRow("three letters") << "wmsetfra.obj" << false;
        QTest::newRow("other") << "wmx.obj" << false;
    }

    void delete_non_wmsetxx_obj_files()
    {
        QFETCH(QString, name);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        make_files(dir.path(), {"a/b/" + name});
        OutputCapture capture;
        QVERIFY(::delete_non_wmsetxx_obj_files(dir.path()).isEmpty());
        const QString log = capture.text();
        if (kept) {
            QCOMPARE(tree(dir.path()), (QStringList{"a/", "a/b/", "a/b/" + name}));
        } else {
            // The emptied folders go too, deepest first.
            QCOMPARE(tree(dir.path()), QStringList{});
            QVERIFY(log.contains("Removing empty directory: " + dir.filePath("a/b")));
            QVERIFY(log.indexOf(dir.filePath("a/b")) < log.indexOf(dir.filePath("a") + "\n"));
        }
    }

    void missing_folder_is_reported()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("nothing");
        OutputCapture capture;
        // A missing folder gives a message in the returned list rather than an exception.
        QCOMPARE(delete_non_msd_files(missing), QStringList{"The folder '" + missing + "' does not exist."});
        QCOMPARE(move_contents_and_delete_parents(missing, dir.filePath("field")),
                 QStringList{"The base folder '" + missing + "' does not exist."});
        QVERIFY(capture.text().contains("The base folder '" + missing + "' does not exist."));
        // The target is not created when the base is missing.
        QVERIFY(!QFileInfo::exists(dir.filePath("field")));
    }

    // temp/x/y/f1/... and temp/x/y/f2/... become field/f1 and field/f2, and temp is gone.
    void move_two_levels_up()
    {
        QTemporaryDir dir;
        // x/loose.msd sits only two levels down, so it is not moved and goes away with temp;
        // x/z/f3 moves like the y folders.
        make_files(dir.filePath("temp"), {"x/y/f1/a.msd", "x/y/f1/sub/b.msd", "x/y/f2/c.jsm", "x/loose.msd",
                                          "x/z/f3/d.msd"});
        QVERIFY(move_contents_and_delete_parents(dir.filePath("temp"), dir.filePath("out/field")).isEmpty());
        QCOMPARE(tree(dir.path()), (QStringList{"out/", "out/field/", "out/field/f1/", "out/field/f1/a.msd",
                                                "out/field/f1/sub/", "out/field/f1/sub/b.msd", "out/field/f2/",
                                                "out/field/f2/c.jsm", "out/field/f3/", "out/field/f3/d.msd"}));
    }

    // A folder that is already in the target is not merged over: reported, the rest still moves.
    void move_reports_a_clash()
    {
        QTemporaryDir dir;
        make_files(dir.filePath("temp"), {"x/y/f1/a.msd", "x/y/f2/b.msd"});
        make_files(dir.filePath("field"), {"f1/old.msd"});
        OutputCapture capture;
        // f1 already exists in field, so its move fails while f2 still moves.
        const QStringList failures = move_contents_and_delete_parents(dir.filePath("temp"), dir.filePath("field"));
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().startsWith("Error moving " + dir.filePath("temp/x/y/f1")));
        // The same failure text is written to the log.
        QVERIFY(capture.text().contains(failures.first()));
        // temp is gone afterwards, and field/f1 holds only its old file.
        QCOMPARE(tree(dir.path()), (QStringList{"field/", "field/f1/", "field/f1/old.msd", "field/f2/", "field/f2/b.msd"}));
    }
};

QTEST_GUILESS_MAIN(FsFoldersTest)
#include "fsfolders_test.moc"

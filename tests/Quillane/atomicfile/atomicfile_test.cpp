#include "atomicfile.h"

#include "quillaneerrors.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

using testsupport::read_file;
using testsupport::write_file;

class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    void files_written_together();
    void one_unwritable_file_writes_none();
};

void AtomicFileTest::files_written_together()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("mngrp.bin");
    const QString second = dir.filePath("mngrphd.bin");
    QVERIFY(write_file(first, "old"));
    write_files_atomically({{first, "archive"}, {second, "header"}});
    QCOMPARE(read_file(first), QByteArray("archive"));
    QCOMPARE(read_file(second), QByteArray("header"));
}

void AtomicFileTest::one_unwritable_file_writes_none()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("mngrp.bin");
    QVERIFY(write_file(first, "old"));
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             write_files_atomically({{first, "archive"}, {dir.filePath("missing/mngrphd.bin"), "x"}}));
    QCOMPARE(read_file(first), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"mngrp.bin"});
}

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomicfile_test.moc"

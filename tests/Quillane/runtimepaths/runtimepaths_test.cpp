// Where the programs look for the folders they ship with, from whatever working folder.
#include "runtimepaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

class RuntimePathsTest : public QObject {
    Q_OBJECT

private slots:
    void working_folder_then_program_then_share();
    void writable_path_stays_relative_in_an_installation_folder();
    void a_resources_folder_beside_the_program_is_no_installation();
};

namespace {

bool touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly);
}

struct WorkingFolder {
    explicit WorkingFolder(const QString& path) : previous(QDir::currentPath()) { QDir::setCurrent(path); }
    ~WorkingFolder() { QDir::setCurrent(previous); }
    QString previous;
};

} // namespace

void RuntimePathsTest::working_folder_then_program_then_share()
{
    // A name of its own, so that nothing else in the build folders answers.
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral("/x.json");
    const QDir program(QCoreApplication::applicationDirPath());
    const QString share = QDir::cleanPath(program.filePath(QStringLiteral("../share/kelvorn/") + name));
    const QString beside = program.filePath(name);
    QTemporaryDir elsewhere;
    const WorkingFolder here(elsewhere.path());
    QCOMPARE(resource_path(name), name); // nowhere: named as given

    QVERIFY(touch(share));
    QCOMPARE(resource_path(name), share);
    QVERIFY(touch(beside));
    QCOMPARE(resource_path(name), beside);
    QVERIFY(touch(QDir(elsewhere.path()).filePath(name)));
    QCOMPARE(resource_path(name), name);   // the working folder first, as before
    QCOMPARE(resource_path(share), share); // absolute: as given

    QDir(QFileInfo(share).absolutePath()).removeRecursively();
    QDir(QFileInfo(beside).absolutePath()).removeRecursively();
    QDir(QDir::cleanPath(program.filePath(QStringLiteral("../share/kelvorn")))).rmdir(QStringLiteral("."));
}

void RuntimePathsTest::writable_path_stays_relative_in_an_installation_folder()
{
    QTemporaryDir install;
    QVERIFY(touch(QDir(install.path()).filePath(QStringLiteral("Quillane/Resources/sysfnt.txt"))));
    const WorkingFolder here(install.path());
    QCOMPARE(QDir(writable_folder()), QDir(install.path()));
    QCOMPARE(writable_path(QStringLiteral("logs/a.log")), QStringLiteral("logs/a.log"));
    QCOMPARE(writable_path(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x"));
}

// A build folder beside the program holds folders named like the shipped ones (on Windows in any
// letter case): only the shipped data file marks where the programs' files are.
void RuntimePathsTest::a_resources_folder_beside_the_program_is_no_installation()
{
    const QDir program(QCoreApplication::applicationDirPath());
    const QString folder = program.filePath(QStringLiteral("Quillane/Resources"));
    const bool made = !QFileInfo::exists(folder);
    QVERIFY(QDir().mkpath(folder));
    QTemporaryDir elsewhere;
    const WorkingFolder here(elsewhere.path());
    QCOMPARE(QDir(writable_folder()), QDir(elsewhere.path()));
    QCOMPARE(writable_path(QStringLiteral("logs/a.log")), QStringLiteral("logs/a.log"));
    if (made) {
        QDir(folder).removeRecursively();
        program.rmdir(QStringLiteral("Quillane")); // only when it is empty
    }
}

QTEST_GUILESS_MAIN(RuntimePathsTest)
#include "runtimepaths_test.moc"

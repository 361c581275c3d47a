/*
 * Table-driven checks of the free functions in modfolder. They cover mapping a game archive path
 * to a mod-folder relative path, with or without its language folder, and refusing paths that
 * cannot be mapped. They also check mirroring Remaster container paths, naming the executable's
 * text and patch folders, and translating between language folder names and codes. No state is
 * shared between the checks.
 */
#include "modfolder.h"
#include "quillaneerrors.h"

#include <QTest>

class ModFolderTest : public QObject {
    Q_OBJECT

private slots:
    // The part after the first "data" component, matched in any case, becomes the result with
    // slashes turned forward and case kept. For example C:\ff8\Data\fre\kernel.bin gives
    // kernel.bin, or fre/kernel.bin when the language folder is kept.
    void maps_archive_paths_data()
    {
        QTest::addColumn<QString>("archive_path");
        QTest::addColumn<QString>("all_languages");
        QTest::addColumn<QString>("one_language");
        QTest::newRow("field texts") << QStringLiteral("C:\\ff8\\Data\\eng\\FIELD\\mapdata\\bc\\bccent12\\bccent12.msd")
                                     << QStringLiteral("FIELD/mapdata/bc/bccent12/bccent12.msd")
                                     << QStringLiteral("eng/FIELD/mapdata/bc/bccent12/bccent12.msd");
        QTest::newRow("kernel") << QStringLiteral("C:\\ff8\\Data\\fre\\kernel.bin") << QStringLiteral("kernel.bin")
                                << QStringLiteral("fre/kernel.bin");
        QTest::newRow("letter case kept, matched in any case") << QStringLiteral("c:\\FF8\\DATA\\ENG\\Menu\\MNGRP.bin")
                                                               << QStringLiteral("Menu/MNGRP.bin") << QStringLiteral("ENG/Menu/MNGRP.bin");
        QTest::newRow("the loader's own example") << QStringLiteral("c:/data/en/battle/c0m001.dat") << QStringLiteral("battle/c0m001.dat")
                                                  << QStringLiteral("en/battle/c0m001.dat");
        QTest::newRow("Remaster's shared folder") << QStringLiteral("C:\\ff8\\Data\\x\\world\\dat\\wmsetus.obj")
                                                  << QStringLiteral("world/dat/wmsetus.obj") << QStringLiteral("x/world/dat/wmsetus.obj");
        // FIELD is not taken as a language folder, so both mappings give the same path; "x" and
        // "en" above are taken as language folders.
        QTest::newRow("no language folder") << QStringLiteral("C:\\ff8\\Data\\FIELD\\a.msd") << QStringLiteral("FIELD/a.msd")
                                            << QStringLiteral("FIELD/a.msd");
        // When only one component follows data, it is kept in both results even though it names a
        // language.
        QTest::newRow("file right after data") << QStringLiteral("C:\\ff8\\Data\\eng") << QStringLiteral("eng") << QStringLiteral("eng");
        // Only the first data component counts; the later "data" is kept as an ordinary folder.
        QTest::newRow("first data folder counts") << QStringLiteral("D:\\Games\\ff8\\data\\eng\\data\\x.bin")
                                                  << QStringLiteral("data/x.bin") << QStringLiteral("eng/data/x.bin");
    }
    void maps_archive_paths()
    {
        QFETCH(QString, archive_path);
        QFETCH(QString, all_languages);
        QFETCH(QString, one_language);
        // Each row is checked in both modes against the same input.
        QCOMPARE(modfolder::relative_path(archive_path, false), all_languages);
        QCOMPARE(modfolder::relative_path(archive_path, true), one_language);
    }

    void refuses_paths_it_cannot_map_data()
    {
        QTest::addColumn<QString>("archive_path");
        QTest::addColumn<QString>("message");
        QTest::newRow("no data folder") << QStringLiteral("C:\\ff8\\eng\\kernel.bin") << QStringLiteral("has no data folder");
        // A path ending at data has nothing to map and counts as having no data folder.
        QTest::newRow("data is the file") << QStringLiteral("C:\\ff8\\data") << QStringLiteral("has no data folder");
        // A "..", an empty component or a drive component after data all give the same refusal.
        QTest::newRow("climbs out") << QStringLiteral("C:\\ff8\\Data\\eng\\..\\..\\evil.bin") << QStringLiteral("would leave the mod folder");
        QTest::newRow("empty part") << QStringLiteral("C:\\ff8\\Data\\eng\\\\kernel.bin") << QStringLiteral("would leave the mod folder");
        QTest::newRow("second drive") << QStringLiteral("C:\\ff8\\Data\\eng\\D:\\kernel.bin") << QStringLiteral("would leave the mod folder");
    }
    void refuses_paths_it_cannot_map()
    {
        QFETCH(QString, archive_path);
        QFETCH(QString, message);
        // A bad path must throw ArchiveError in both modes; QFAIL runs only if nothing was thrown.
        for (bool keep : {false, true}) {
            try {
                modfolder::relative_path(archive_path, keep);
                QFAIL("no error");
            } catch (const ArchiveError& error) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        }
    }

    void mirrors_the_remaster_containers()
    {
        // The archive path is mapped without its language folder ("x" is dropped) and joined to
        // the container folder. An empty archive path returns the container unchanged, and a
        // container that climbs out is refused.
        QCOMPARE(modfolder::remaster_relative_path(QStringLiteral("data/lang-fr"), QStringLiteral("C:\\ff8\\Data\\x\\kernel.bin")),
                 QStringLiteral("data/lang-fr/kernel.bin"));
        QCOMPARE(modfolder::remaster_relative_path(QStringLiteral("data"), QStringLiteral("C:\\ff8\\Data\\x\\FIELD\\mapdata\\bc\\bc.fs")),
                 QStringLiteral("data/FIELD/mapdata/bc/bc.fs"));
        QCOMPARE(modfolder::remaster_relative_path(QStringLiteral("data/music/title.ogg"), QString()), QStringLiteral("data/music/title.ogg"));
        QVERIFY_THROWS_EXCEPTION(ArchiveError, modfolder::remaster_relative_path(QStringLiteral("../x"), QString()));
    }

    void names_the_executable_places()
    {
        // Exactly four executable text names; exe_text_relative_path puts a name under exe, or
        // under <language>/exe when a language folder is given.
        QCOMPARE(modfolder::exe_text_names().size(), 4);
        QCOMPARE(modfolder::exe_text_relative_path(QStringLiteral("card_names.msd")), QStringLiteral("exe/card_names.msd"));
        QCOMPARE(modfolder::exe_text_relative_path(QStringLiteral("card_names.msd"), QStringLiteral("eng")), QStringLiteral("eng/exe/card_names.msd"));
        // The 2013 release uses the two-letter code plus "_nv" (fre becomes fr), the 2000 release
        // uses the bare code, and the Remaster has no patch folder.
        QCOMPARE(modfolder::patch_folder(GameRelease::STEAM_2013, QStringLiteral("en")), QStringLiteral("hext/ff8/en_nv"));
        QCOMPARE(modfolder::patch_folder(GameRelease::STEAM_2013, QStringLiteral("fre")), QStringLiteral("hext/ff8/fr_nv"));
        QCOMPARE(modfolder::patch_folder(GameRelease::CD_2000, QStringLiteral("de")), QStringLiteral("hext/ff8/de"));
        QCOMPARE(modfolder::patch_folder(GameRelease::REMASTER_2019, QStringLiteral("en")), QString());
    }

    void names_languages()
    {
        // language_code accepts three-letter folder names in any case, "lang-" names and
        // two-letter codes; "x" gives an empty code while "kr" passes through.
        QCOMPARE(modfolder::language_code(QStringLiteral("eng")), QStringLiteral("en"));
        QCOMPARE(modfolder::language_code(QStringLiteral("GER")), QStringLiteral("de"));
        QCOMPARE(modfolder::language_code(QStringLiteral("lang-es")), QStringLiteral("es"));
        QCOMPARE(modfolder::language_code(QStringLiteral("x")), QString());
        QCOMPARE(modfolder::language_code(QStringLiteral("kr")), QStringLiteral("kr"));
        // default_language_folder maps back from code to folder name. language_folder returns the
        // component after data only when it names a language.
        QCOMPARE(modfolder::default_language_folder(QStringLiteral("it")), QStringLiteral("ita"));
        QCOMPARE(modfolder::language_folder(QStringLiteral("C:\\ff8\\Data\\spa\\kernel.bin")), QStringLiteral("spa"));
        QCOMPARE(modfolder::language_folder(QStringLiteral("C:\\ff8\\Data\\FIELD\\a.msd")), QString());
    }
};

QTEST_APPLESS_MAIN(ModFolderTest)
#include "modfolder_test.moc"

/*
 * Drives GameFolderPanel through the KelvornWidget hub on a fake game install written to a
 * temporary folder. The Game fixture writes the install, records a snapshot, then makes the Data
 * tree read-only, so a save that tried to write into the game's files would fail. untouched takes
 * the snapshot again the same way and compares. Each test lists the install, waiting on
 * listing_finished, opens files through open_install_file in the editor the hub picks, edits and
 * saves. Saves are expected as mod copies under direct/, and reopening must show the copy.
 * BoxCatcher records message boxes and answers questions.
 */
#include "gamefolderpanel.h"

#include "boxcatcher.h"
#include "braskaiwidget.h"
#include "document.h"
#include "ff8text.h"
#include "gamedata.h"
#include "gameinstall.h"
#include "garrowshop.h"
#include "installfixture.h"
#include "kelvornwidget.h"
#include "kernelfixture.h"
#include "monsterfixture.h"
#include "msdfile.h"
#include "pollettranslator.h"
#include "shopfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

const QString KERNEL = QStringLiteral("Data/lang-en/main.fs/eng/kernel.bin");
const QString MONSTER = QStringLiteral("Data/lang-en/battle.fs/eng/battle/c0m000.dat");
const QString SHOP = QStringLiteral("Data/lang-en/menu.fs/eng/menu/shop.bin");
const QString FIELD_TEXTS = QStringLiteral("Data/lang-en/field.fs/eng/FIELD/mapdata/bc/bccent12/bccent12.msd");

// An install whose files the editors can read: a real kernel, monster file and shop file.
InstallFixture editable_fixture(GameRelease release = GameRelease::STEAM_2013)
{
    GameData data;
    // build_kernel works from a GameData whose kernel data is loaded.
    data.load_kernel_data();
    InstallFixture fixture;
    fixture.release = release;
    fixture.kernel = kernelfixture::build_kernel(data).bytes;
    // Only monster 0 is written, matching the c0m000.dat path above.
    fixture.monsters = {{0, MonsterFixture::sample().build()}};
    fixture.shop = shopfixture::shop_file();
    return fixture;
}

struct Game {
    QTemporaryDir dir;
    QMap<QString, QPair<QByteArray, QDateTime>> before;
    explicit Game(const InstallFixture& fixture = editable_fixture())
    {
        if (!write_install_fixture(dir.path(), fixture))
            qFatal("cannot write the install");
        // Saves land under direct/ while untouched must still hold, so the snapshot covers the
        // install apart from that folder.
        before = folder_snapshot(dir.path(), QStringLiteral("direct"));
        // The short wait gives any later write a modification time distinct from the recorded one,
        // so rewriting a file with the same bytes still shows.
        QTest::qWait(20);
        // From here on writing into Data fails instead of passing unseen.
        set_tree_writable(dir.filePath(QStringLiteral("Data")), false);
    }
    // Made writable again so QTemporaryDir can delete the tree.
    ~Game() { set_tree_writable(dir.filePath(QStringLiteral("Data")), true); }
    QString mod(const QString& relative) const { return dir.filePath(QStringLiteral("direct/") + relative); }
    bool untouched() const { return folder_snapshot(dir.path(), QStringLiteral("direct")) == before; }
};

bool list(GameFolderPanel* panel, const QString& folder)
{
    QSignalSpy spy(panel, &GameFolderPanel::listing_finished);
    panel->load_game_folder(folder);
    // True only if the listing finished within ten seconds and its signal's first argument
    // reported success.
    return spy.wait(10000) && spy.first().first().toBool();
}

QStringList shown_groups(const QSortFilterProxyModel* model)
{
    // Reads only the top-level rows, the group labels.
    QStringList out;
    for (int row = 0; row < model->rowCount(); ++row)
        out << model->index(row, 0).data().toString();
    return out;
}

FF8Text& translator_text(PolletTranslator* translator, int view, int text)
{
    // View index, then text index into the translator's loaded kind; nothing is bounds-checked, so
    // both must exist in the loaded file.
    return *translator->kind()->views()[view].texts[text];
}

} // namespace

class GameFolderPanelTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode moves QStandardPaths to test locations, so settings the hub writes stay away from
    // the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void lists_the_install_by_kind_with_a_filter()
    {
        Game game;
        KelvornWidget hub;
        GameFolderPanel* panel = hub.game_panel();
        // The panel stays hidden until a folder has been listed.
        QVERIFY(panel->isHidden());
        QVERIFY(list(panel, game.dir.path()));
        QVERIFY(!panel->isHidden());
        const QStringList groups = shown_groups(panel->filtered_model());
        QCOMPARE(groups.size(), GameFolderPanel::NB_GROUP); // every kind has files in the fixture
        // Each label is the kind's name with its file count in brackets.
        QCOMPARE(groups[0], QStringLiteral("Kernel (1)"));
        QCOMPARE(groups[2], QStringLiteral("Menu archive (2)"));
        QCOMPARE(groups[3], QStringLiteral("Monster files (1)"));
        QCOMPARE(groups[5], QStringLiteral("Field texts (2)"));
        QCOMPARE(groups[7], QStringLiteral("Executable (1)"));
        // The mod folder is the install's direct subfolder, shown with native separators.
        QCOMPARE(panel->mod_folder_edit()->text(), QDir::toNativeSeparators(game.dir.filePath(QStringLiteral("direct"))));
        QVERIFY(panel->language_only_check()->isEnabled());

        // The filter keeps the files whose path holds the text, under their groups; empty groups go.
        panel->filter_edit()->setText(QStringLiteral("BCCENT12.msd"));
        QCOMPARE(shown_groups(panel->filtered_model()), QStringList{QStringLiteral("Field texts (2)")});
        const QModelIndex group = panel->filtered_model()->index(0, 0);
        QCOMPARE(panel->filtered_model()->rowCount(group), 1);
        QCOMPARE(panel->filtered_model()->index(0, 0, group).data().toString(), FIELD_TEXTS);
        panel->filter_edit()->setText(QStringLiteral("Monster"));
        QCOMPARE(panel->filtered_model()->rowCount(), 0); // a group's own label is no file
        panel->filter_edit()->clear();
        QCOMPARE(panel->filtered_model()->rowCount(), GameFolderPanel::NB_GROUP);
        QVERIFY(game.untouched());

        // No game data: a box, and the tree stays as it was.
        QTemporaryDir empty;
        BoxCatcher boxes;
        // A failed listing returns false and shows exactly one error box.
        QVERIFY(!list(panel, empty.path()));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Kelvorn - Error")});
        QVERIFY(boxes.texts.first().contains(QStringLiteral("no FF8 data found in")));
        // The earlier listing stays in the tree: still one row per group.
        QCOMPARE(panel->filtered_model()->rowCount(), GameFolderPanel::NB_GROUP);
    }

    // Open from the tree, edit, save: the file lands in the mod folder, the install stays as it was,
    // reopening shows the edit, and reverting (after the question) shows the game's file again.
    void a_kernel_text_saved_reopened_and_reverted()
    {
        Game game;
        KelvornWidget hub;
        GameFolderPanel* panel = hub.game_panel();
        QVERIFY(list(panel, game.dir.path()));
        auto* translator = qobject_cast<PolletTranslator*>(hub.editor(2));
        BoxCatcher boxes;

        QVERIFY(panel->open_install_file(KERNEL));
        // Opening switches the hub to the editor that takes the file, here index 2, the
        // translator.
        QCOMPARE(hub.program_selector()->currentIndex(), 2);
        QCOMPARE(translator->file_loaded_type(), FileType::KERNEL);
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (from the game)"));
        QCOMPARE(panel->shown_label()->text(), QStringLiteral("Shown: ") + KERNEL + QStringLiteral(" (from the game)"));
        // A file shown from the game has no mod copy, so revert is off.
        QVERIFY(!panel->revert_button()->isEnabled());
        const QString original = translator_text(translator, 0, 1).get_str();

        translator_text(translator, 0, 1).set_str(QStringLiteral("Edited in the game"));
        // The document is marked modified so the title gains its trailing asterisk.
        translator->document().set_modified();
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (from the game)*"));
        // The save goes to direct/kernel.bin while the read-only Data tree stays as it was.
        QVERIFY(translator->save_file());
        QVERIFY(QFile::exists(game.mod(QStringLiteral("kernel.bin"))));
        QVERIFY(game.untouched());
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (mod folder)"));
        // Once a mod copy exists, revert becomes available.
        QVERIFY(panel->revert_button()->isEnabled());

        // Reopened: the mod copy itself, with the edit.
        QVERIFY(panel->open_install_file(KERNEL));
        QCOMPARE(translator->document().file_path(), game.mod(QStringLiteral("kernel.bin")));
        QCOMPARE(translator_text(translator, 0, 1).get_str(), QStringLiteral("Edited in the game"));
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (mod folder)"));

        // Saved again in place.
        translator_text(translator, 0, 1).set_str(QStringLiteral("Edited twice"));
        // Saving the reopened copy writes it in place, not to a new path.
        QVERIFY(translator->save_file());
        QVERIFY(game.untouched());

        // Revert: "No" keeps the copy, "Yes" removes it and shows the game's text.
        boxes.answer = QMessageBox::No;
        boxes.titles.clear();
        boxes.texts.clear();
        panel->revert_to_game_file();
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Kelvorn - Revert to the game's file")});
        QCOMPARE(boxes.texts.first(), QStringLiteral("Remove %1 and show the game's file again?")
                                          .arg(QDir::toNativeSeparators(game.mod(QStringLiteral("kernel.bin")))));
        // Answering No leaves the copy on disk.
        QVERIFY(QFile::exists(game.mod(QStringLiteral("kernel.bin"))));
        boxes.answer = QMessageBox::Yes;
        panel->revert_to_game_file();
        // Yes deletes the copy and reloads the game's file, so text, title and revert button
        // return to their state before the first save.
        QVERIFY(!QFile::exists(game.mod(QStringLiteral("kernel.bin"))));
        QCOMPARE(translator_text(translator, 0, 1).get_str(), original);
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (from the game)"));
        QVERIFY(!panel->revert_button()->isEnabled());
        QVERIFY(game.untouched());
    }

    void monster_shop_and_field_files_open_in_their_editors()
    {
        Game game;
        KelvornWidget hub;
        GameFolderPanel* panel = hub.game_panel();
        QVERIFY(list(panel, game.dir.path()));
        BoxCatcher boxes;

        auto* ai = qobject_cast<BraskAIWidget*>(hub.editor(0));
        // Starting on the shop editor shows that opening a monster file switches the selector back
        // to editor 0.
        hub.program_selector()->setCurrentIndex(3);
        QVERIFY(panel->open_install_file(MONSTER));
        QCOMPARE(hub.program_selector()->currentIndex(), 0);
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - c0m000.dat (from the game)"));
        // Saving without any edit still creates the mod copy under battle/.
        QVERIFY(ai->save_file());
        QVERIFY(QFile::exists(game.mod(QStringLiteral("battle/c0m000.dat"))));
        QVERIFY(panel->open_install_file(MONSTER));
        QCOMPARE(ai->file_loaded(), game.mod(QStringLiteral("battle/c0m000.dat")));

        auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
        QVERIFY(panel->open_install_file(SHOP));
        QCOMPARE(hub.program_selector()->currentIndex(), 3);
        // Ticking the first rare box changes the data, so the saved shop must differ from the
        // fixture's bytes.
        shop->rare_check(0)->click();
        QVERIFY(shop->save_file());
        // The copy in direct/menu is the same file the editor reports as its own path.
        QCOMPARE(read_file(game.mod(QStringLiteral("menu/shop.bin"))), read_file(shop->file_path()));
        QVERIFY(read_file(game.mod(QStringLiteral("menu/shop.bin"))) != shopfixture::shop_file());

        // A field's texts: the translator's dialog file kind; texts left alone keep their bytes.
        auto* translator = qobject_cast<PolletTranslator*>(hub.editor(2));
        QVERIFY(panel->open_install_file(FIELD_TEXTS));
        QCOMPARE(hub.program_selector()->currentIndex(), 2);
        QCOMPARE(translator->file_loaded_type(), FileType::MSD);
        // The fixture's field text file holds two texts.
        QCOMPARE(translator->kind()->views().first().texts.size(), 2);
        translator_text(translator, 0, 0).set_str(QStringLiteral("Welcome"));
        QVERIFY(translator->save_file());
        const QString copy = game.mod(QStringLiteral("FIELD/mapdata/bc/bccent12/bccent12.msd"));
        const MsdFile saved(read_file(copy), copy);
        // Read back with MsdFile, the copy still has both entries.
        QCOMPARE(saved.size(), 2);
        QCOMPARE(saved.text(1), QByteArray("Bye"));
        QVERIFY(panel->open_install_file(FIELD_TEXTS));
        QCOMPARE(translator->document().file_path(), copy);
        QCOMPARE(translator_text(translator, 0, 0).get_str(), QStringLiteral("Welcome"));
        QVERIFY(game.untouched());
        // Any error box during the whole test fails it, with the box texts as the message.
        QVERIFY2(boxes.titles.count(QStringLiteral("Kelvorn - Error")) == 0, qPrintable(boxes.texts.join('\n')));
    }

    void a_file_no_editor_takes_is_named_in_a_box()
    {
        Game game;
        KelvornWidget hub;
        GameFolderPanel* panel = hub.game_panel();
        QVERIFY(list(panel, game.dir.path()));
        const GameFile* world = nullptr;
        // Finds a world text file among the listed ones; the last match wins, and any one serves.
        for (const GameFile& file : panel->install()->files())
            if (file.kind == GameFileKind::WORLD_TEXTS)
                world = &file;
        QVERIFY(world);
        BoxCatcher boxes;
        // No editor takes it, so open returns false and a box names the path.
        QVERIFY(!panel->open_install_file(world->path));
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Kelvorn - Game folder")});
        QVERIFY(boxes.texts.first().startsWith(QStringLiteral("No editor of Kelvorn opens ") + world->path));
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn"));
        // A refusal creates no mod folder at all.
        QVERIFY(!QFileInfo::exists(game.mod(QString())));
    }

    void a_remaster_install_lists_and_opens_its_files()
    {
        Game game(editable_fixture(GameRelease::REMASTER_2019));
        KelvornWidget hub;
        GameFolderPanel* panel = hub.game_panel();
        QVERIFY(list(panel, game.dir.path()));
        // The language-only option is off for the remaster release.
        QVERIFY(!panel->language_only_check()->isEnabled());
        const GameFile* kernel = nullptr;
        // The kernel's path differs between releases, so it is looked up among the listed files
        // instead of using KERNEL.
        for (const GameFile& file : panel->install()->files())
            if (file.kind == GameFileKind::KERNEL)
                kernel = &file;
        QVERIFY(kernel);
        BoxCatcher boxes;
        QVERIFY(panel->open_install_file(kernel->path));
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - kernel.bin (from the game)"));
        auto* translator = qobject_cast<PolletTranslator*>(hub.editor(2));
        translator_text(translator, 0, 1).set_str(QStringLiteral("Remastered"));
        QVERIFY(translator->save_file());
        // For the remaster the copy keeps data/lang-en/, where the 2013 copy was plain kernel.bin.
        QVERIFY(QFile::exists(game.mod(QStringLiteral("data/lang-en/kernel.bin"))));
        QVERIFY(game.untouched());
    }
};

QTEST_MAIN(GameFolderPanelTest)
#include "gamefolderpanel_test.moc"

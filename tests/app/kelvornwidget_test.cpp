/*
 * Drives the hub window that switches between seven editors through a selector and launches nine
 * external tools from a row of buttons. It checks the hub's layout, editor switching, the marks
 * for unsaved edits, the single question asked on close, the update list, icons, launchers, kept
 * sizes, shortcuts, dropped files, recent files and logging. initTestCase points QSettings at a
 * temporary folder, and init clears it before every test function, so each hub starts as a first
 * start. The helpers in the anonymous namespace restore redirected streams, catch message boxes
 * and file dialogs, and imitate a user's pick in the selector.
 */
#include "kelvornwidget.h"

#include "boxcatcher.h"
#include "braskaiwidget.h"
#include "braskmessage.h"
#include "braskseqwidget.h"
#include "braskxlsxwidget.h"
#include "codewidget.h"
#include "draweditorwidget.h"
#include "drosselwidget.h"
#include "exelauncher.h"
#include "externaltoolwidget.h"
#include "garrowshop.h"
#include "monsterfixture.h"
#include "saveaskerspy.h"
#include "seqwidget.h"
#include "shopfixture.h"
#include "testsupport.h"
#include "outputcapture.h"
#include "pollettranslator.h"
#include "toolupdatewidget.h"
#include "workingfolder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// Icon file names in tool-row order: entry i is the icon that tool_widget(i)'s button must get
// from the resource folder.
const QStringList TOOL_ICONS = {"tamsel.ico", "braskGui.ico", "Vintor.ico", "melsk.ico", "pardle.ico",
                                "hollin.ico", "fenwold.ico", "lurvin.ico", "ostrik.ico"};

// A QIcon built from a missing file is still an object, so rendering a 30x30 pixmap and checking
// it for null is how the tests tell whether an image was actually loaded.
bool has_pixmap(const QIcon& icon)
{
    return !icon.pixmap(30, 30).isNull();
}

// Puts the test's standard output and standard error back after setup_logging redirected them.
class StreamGuard {
public:
    // Duplicates descriptors 1 and 2 before setup_logging repoints them at the log file; the
    // copies are the only way back to the test's own streams.
    StreamGuard() : m_out(::dup(STDOUT_FILENO)), m_err(::dup(STDERR_FILENO)) {}
    // Flushes the stdio buffers before restoring, so text still buffered is written into the log
    // file rather than to the restored terminal; dup2 then puts the originals back and close
    // releases the copies.
    ~StreamGuard()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(m_out, STDOUT_FILENO);
        ::dup2(m_err, STDERR_FILENO);
        ::close(m_out);
        ::close(m_err);
    }

private:
    // Copy of the original standard output descriptor, owned by the guard and closed in its
    // destructor.
    int m_out;
    int m_err;
};

// Takes the AI and sequence editors' error boxes while alive.
struct BraskMessageCatcher {
    // Message texts in arrival order; the icon and title given to the handler are dropped.
    QStringList texts;
    BraskMessageCatcher()
    {
        // The handler captures this, so the catcher must outlive every message raised while it is
        // installed; the destructor resets the handler to an empty one so later boxes do not reach
        // a destroyed object.
        BraskMessage::set_handler([this](QMessageBox::Icon, const QString&, const QString& text) { texts << text; });
    }
    ~BraskMessageCatcher() { BraskMessage::set_handler({}); }
};

// Closes every file dialog as soon as it is shown and keeps its caption: what an open action asked.
struct FileDialogCatcher {
    // Titles of the rejected dialogs, in the order they appeared.
    QStringList captions;
    // A modal dialog runs its own event loop inside the key click that opened it, so the test
    // cannot act after the click returns; the timer fires from that nested loop every 10 ms and
    // closes the dialog from inside.
    QTimer timer;
    FileDialogCatcher()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // When no file dialog is up, activeModalWidget is null or another kind of window,
            // qobject_cast gives null and the tick does nothing.
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                captions.append(dialog->windowTitle());
                // Rejecting ends the dialog's nested loop, which lets the blocked key click
                // return.
                dialog->reject();
            }
        });
        timer.start(10);
    }
};

// setCurrentIndex alone does not switch editors, because the hub reacts to activated, which Qt
// emits only for user picks; emitting it by hand imitates the user.
void choose(KelvornWidget& hub, int index)
{
    hub.program_selector()->setCurrentIndex(index);
    emit hub.program_selector()->activated(index);
}

// Yields "<missing>" when the file cannot be opened, so a failed comparison tells a missing log
// apart from an empty one.
QString file_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

} // namespace

// Holds the temporary settings folder for the whole run; the hubs created in the tests read and
// write their settings there.
class KelvornWidgetTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_settings;

private slots:
    // The hub keeps its size and recent files in the settings: the tests' own, each test starting
    // as a first start.
    void initTestCase()
    {
        // The folder must exist before its path is handed to QSettings.
        QVERIFY(m_settings.isValid());
        // Native-format user-scope settings now live under the temporary folder, so runs do not
        // read or change the real user's settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        // These names select the settings file that a default-constructed QSettings, as used in
        // init and by the hub, opens inside that folder.
        QCoreApplication::setOrganizationName(QStringLiteral("KelvornTest"));
        QCoreApplication::setApplicationName(QStringLiteral("KelvornTest"));
    }
    // Runs before every test function and every data row: no saved size, no recent files.
    void init() { QSettings().clear(); }

    void builds_the_frame()
    {
        // The argument is the resource folder; the last check shows the update panel keeps its own
        // folder whatever is passed here.
        KelvornWidget hub(QStringLiteral("MyIcons"));
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn"));

        QComboBox* selector = hub.program_selector();
        QStringList labels;
        for (int i = 0; i < selector->count(); ++i)
            labels << selector->itemText(i);
        // Compares count and order at once: the selector shows exactly TAMSEL_OPTION_ITEMS.
        QCOMPARE(labels, KelvornWidget::TAMSEL_OPTION_ITEMS);
        QCOMPARE(labels.at(2), QStringLiteral("PolletTranslator(All text editor)"));
        QCOMPARE(selector->currentIndex(), 0);
        QCOMPARE(selector->toolTip(), QStringLiteral("Choose which program to edit your c0m file"));

        // Each editor in its slot, in selector order.
        QVERIFY(qobject_cast<BraskAIWidget*>(hub.editor(0)));
        QVERIFY(qobject_cast<BraskXlsxWidget*>(hub.editor(1)));
        QVERIFY(qobject_cast<PolletTranslator*>(hub.editor(2)));
        QVERIFY(qobject_cast<GarrowShop*>(hub.editor(3)));
        QVERIFY(qobject_cast<DrosselWidget*>(hub.editor(4)));
        QVERIFY(qobject_cast<BraskSeqWidget*>(hub.editor(5)));
        QVERIFY(qobject_cast<DrawEditorWidget*>(hub.editor(6)));
        // isHidden rather than isVisible: the hub is not shown, so isVisible would be false for
        // every editor, while isHidden tells which editor the hub itself hid.
        QVERIFY(!hub.editor(0)->isHidden());
        for (int i = 1; i < KelvornWidget::NB_EDITOR; ++i)
            QVERIFY(hub.editor(i)->isHidden());

        // Index-aligned with tool_widget(i) and with the executables list below; both lists hold
        // NB_EXTERNAL_TOOL entries, or at() would run past the end.
        const QStringList tooltips = {"Launch Kelvorn", "Launch original brask soft", "Launch Vintor (init.out editor)",
                                      "Launch melsk (price.bin editor)", "Launch pardle (mweapon.bin editor)",
                                      "Launch hollin (kernel.bin editor)", "Launch Fenwold (Scene.out editor)",
                                      "Launch lurvin (Save editor)", "Launch ostrik (Archive editor)"};
        // "Launch Kelvorn" starts this very program, on every platform.
        const QStringList executables = {QCoreApplication::applicationFilePath(), "ExternalTools/BraskGui/Brask.exe",
                                         "ExternalTools/Vintor/Vintor.exe", "ExternalTools/Melsk/Melsk.exe",
                                         "ExternalTools/Pardle/Pardle.exe", "ExternalTools/Hollin/Hollin.exe",
                                         "ExternalTools/Fenwold/Fenwold.exe", "ExternalTools/Lurvin/Lurvin.exe",
                                         "ExternalTools/Ostrik/Ostrik.exe"};
        for (int i = 0; i < KelvornWidget::NB_EXTERNAL_TOOL; ++i) {
            QCOMPARE(hub.tool_widget(i)->button()->toolTip(), tooltips.at(i));
            // The paths are stored relative, except the hub's own, and are resolved only when a
            // button is clicked, as the launch test relies on.
            QCOMPARE(hub.launcher(i)->exe_path(), executables.at(i));
        }

        // The separator is a one-pixel horizontal line.
        QCOMPARE(hub.separator()->frameShape(), QFrame::HLine);
        QCOMPARE(hub.separator()->lineWidth(), 1);
        // The update panel keeps its own resource folder whatever --resource_path says.
        QCOMPARE(hub.update_widget()->resource_path(), QStringLiteral("Resources"));
    }

    // The update panel's progress bars start hidden; showing them must not grow the header or push
    // the editors down.
    void header_keeps_room_for_the_update_bars()
    {
        KelvornWidget hub;
        hub.show();
        // Geometry is meaningful only once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        QVERIFY(hub.update_widget()->progress()->isHidden());
        QVERIFY(hub.update_widget()->progress_current_download()->isHidden());
        const int header_height = hub.header_widget()->height();
        // A fixed-height header (minimum equal to maximum) is what keeps the editors in place when
        // the bars appear.
        QCOMPARE(hub.header_widget()->minimumHeight(), hub.header_widget()->maximumHeight());
        const int editor_top = hub.editor(0)->y();

        hub.update_widget()->progress()->show();
        hub.update_widget()->progress_current_download()->show();
        // Lets the layout react to the newly shown bars before the sizes are measured.
        QCoreApplication::processEvents();
        QVERIFY(hub.update_widget()->progress()->isVisible());
        QCOMPARE(hub.header_widget()->height(), header_height);
        QCOMPARE(hub.editor(0)->y(), editor_top);
    }

    // One row per editor, named by its selector label, plus two sequences: picking the same editor
    // twice, and coming back to the first after the last.
    void selecting_an_editor_shows_only_that_one_data()
    {
        QTest::addColumn<QList<int>>("choices");
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i)
            QTest::addRow("%s", qPrintable(KelvornWidget::TAMSEL_OPTION_ITEMS.at(i))) << QList<int>{i};
        QTest::newRow("same choice twice") << QList<int>{4, 4};
        QTest::newRow("back to the first") << QList<int>{6, 0};
    }
    // Only the last choice of each row may be visible; the hub is shown, so isVisible reflects the
    // hub's switching.
    void selecting_an_editor_shows_only_that_one()
    {
        QFETCH(QList<int>, choices);
        KelvornWidget hub;
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        for (int choice : choices) {
            hub.program_selector()->setCurrentIndex(choice);
            emit hub.program_selector()->activated(choice);
        }
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i)
            QCOMPARE(hub.editor(i)->isVisible(), i == choices.last());
    }

    // An eighth item is added so an activation can carry an index, NB_EDITOR (7), that has no
    // editor; the hub logs the index and the item text and leaves the shown editor alone.
    void unexpected_index_is_logged_and_switches_nothing()
    {
        KelvornWidget hub;
        hub.program_selector()->addItem(QStringLiteral("Stray entry"));
        hub.program_selector()->setCurrentIndex(KelvornWidget::NB_EDITOR);
        // Created after the setup, so only the activation's log line is compared.
        OutputCapture capture;
        emit hub.program_selector()->activated(KelvornWidget::NB_EDITOR);
        QCOMPARE(capture.text(), QStringLiteral("Unexpected program option index:7 and name Stray entry\n"));
        QVERIFY(!hub.editor(0)->isHidden());
        for (int i = 1; i < KelvornWidget::NB_EDITOR; ++i)
            QVERIFY(hub.editor(i)->isHidden());
    }

    // setCurrentIndex emits currentIndexChanged but not activated; with no user pick, editor 0
    // stays shown and editor 3 hidden.
    void programmatic_index_change_switches_nothing()
    {
        KelvornWidget hub;
        hub.program_selector()->setCurrentIndex(3);
        QVERIFY(!hub.editor(0)->isHidden());
        QVERIFY(hub.editor(3)->isHidden());
    }

    void unsaved_edits_mark_the_selector_and_the_title()
    {
        QTemporaryDir dir;
        const QString shop_path = dir.filePath(QStringLiteral("shop.bin"));
        QVERIFY(testsupport::write_file(shop_path, shopfixture::shop_file()));
        KelvornWidget hub;
        auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
        // The shop editor is loaded while hidden; its file name reaches the title only when it is
        // shown.
        shop->load_file(shop_path);
        // The title follows the editor shown.
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn"));
        hub.program_selector()->setCurrentIndex(3);
        emit hub.program_selector()->activated(3);
        // The title adds the shown editor's file name, not its full path.
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - shop.bin"));

        // One click on a rare check box modifies the shop document: its selector label gets " *",
        // the title gets "*" with no space.
        shop->rare_check(0)->click();
        QCOMPARE(hub.program_selector()->itemText(3), QStringLiteral("GarrowShop (Shop editor) *"));
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn - shop.bin*"));
        // Only the modified editor's label changes.
        for (int i : {0, 1, 2, 4, 5, 6})
            QCOMPARE(hub.program_selector()->itemText(i), KelvornWidget::TAMSEL_OPTION_ITEMS.at(i));
        hub.program_selector()->setCurrentIndex(1);
        emit hub.program_selector()->activated(1);
        // Switching away drops the mark from the title, which follows the shown editor, but the
        // selector keeps it while the edit is unsaved.
        QCOMPARE(hub.windowTitle(), QStringLiteral("Kelvorn"));
        QCOMPARE(hub.program_selector()->itemText(3), QStringLiteral("GarrowShop (Shop editor) *"));

        QVERIFY(shop->save_file());
        // Saving clears the document's modified state and restores the plain label.
        QCOMPARE(hub.program_selector()->itemText(3), KelvornWidget::TAMSEL_OPTION_ITEMS.at(3));
        // Every editor holds a document but the spreadsheet tool, which runs its jobs in one go.
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i)
            QCOMPARE(hub.document_editor(i) != nullptr, i != 1);
    }

    // Each row gives the answer to the close question and whether the sequence folder is still
    // there, then whether the window closes and which files get written. In the last row the shop
    // is saved before the sequence save fails, and it stays saved while the window stays open.
    void closing_with_unsaved_edits_asks_once_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("seq_writable");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("shop_written");
        QTest::addColumn<bool>("seq_written");
        QTest::newRow("cancel") << int(SaveChoice::Cancel) << true << false << false << false;
        QTest::newRow("discard") << int(SaveChoice::Discard) << true << true << false << false;
        QTest::newRow("save all") << int(SaveChoice::Save) << true << true << true << true;
        QTest::newRow("a save fails") << int(SaveChoice::Save) << false << false << true << false;
    }
    void closing_with_unsaved_edits_asks_once()
    {
        QFETCH(int, answer);
        QFETCH(bool, seq_writable);
        QFETCH(bool, closed);
        QFETCH(bool, shop_written);
        QFETCH(bool, seq_written);
        QTemporaryDir dir;
        const QString shop_path = dir.filePath(QStringLiteral("shop.bin"));
        const QByteArray shop_bytes = shopfixture::shop_file();
        QVERIFY(testsupport::write_file(shop_path, shop_bytes));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("seq")));
        // The sequence file sits in its own subfolder so it can be made unsavable by deleting that
        // folder while the shop file's folder remains.
        const QString seq_path = dir.filePath(QStringLiteral("seq/c0m012.dat"));
        testsupport::MonsterFixture monster = testsupport::MonsterFixture::sample();
        // The sample's sequences are replaced by a single known one, giving the editor a row 0 to
        // change.
        monster.sequences = {{0, testsupport::hex("0a 1b a2")}};
        QVERIFY(testsupport::write_file(seq_path, monster.build()));

        KelvornWidget hub;
        hub.show();
        auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
        auto* seq = qobject_cast<BraskSeqWidget*>(hub.editor(5));
        shop->load_file(shop_path);
        // Both files are loaded before any edit, so neither document is modified yet.
        seq->open_file(seq_path);
        // Nothing unsaved: the window closes without a question.
        {
            // A second, fresh hub with no open files checks the no-question path; the block ends
            // the spy and that hub before the real close.
            testsupport::SaveAskerSpy asker;
            KelvornWidget plain;
            plain.show();
            QVERIFY(plain.close());
            QVERIFY(asker.questions.isEmpty());
        }
        shop->rare_check(0)->click();
        // Changing row 0's text modifies the sequence document.
        seq->rows()[0]->text_edit()->setPlainText(QStringLiteral("a9"));
        // A folder gone since the opening: the sequence editor cannot save.
        if (!seq_writable)
            QVERIFY(QDir(dir.filePath(QStringLiteral("seq"))).removeRecursively());

        // Both catchers are installed just before the close, so only messages raised by the close
        // are counted.
        BraskMessageCatcher errors;
        testsupport::SaveAskerSpy asker;
        asker.answer = static_cast<SaveChoice>(answer);
        // close returns false when the hub ignores the close event: on Cancel, or when a save
        // fails.
        QCOMPARE(hub.close(), closed);
        // Two modified editors still give exactly one question.
        QCOMPARE(asker.questions.size(), 1);
        const SaveQuestion& question = asker.questions[0];
        QCOMPARE(question.title, QStringLiteral("Kelvorn - Unsaved changes"));
        QVERIFY(question.save_all);
        // Each modified editor contributes its selector label and native path, one per line, in
        // selector order: the shop (3) before the sequences (5).
        QCOMPARE(question.details,
                 QStringLiteral("GarrowShop (Shop editor): ") + QDir::toNativeSeparators(shop_path) + QStringLiteral("\nBraskSeq (Anim seq editor): ") + QDir::toNativeSeparators(seq_path));
        QCOMPARE(hub.isVisible(), !closed);
        // A changed file content is what counts as written.
        QCOMPARE(testsupport::read_file(shop_path) != shop_bytes, shop_written);
        QCOMPARE(shop->document().is_modified(), !shop_written);
        // With the folder removed the file is gone, and read_file's result then differs from the
        // built bytes too; the existence check keeps a missing file from counting as written.
        QCOMPARE(testsupport::read_file(seq_path) != monster.build() && QFile::exists(seq_path), seq_written);
        QCOMPARE(seq->document().is_modified(), !seq_written);
        // A failed save reports exactly one error box, and none otherwise.
        QCOMPARE(errors.texts.size(), seq_writable ? 0 : 1);
        if (!seq_writable)
            QCOMPARE(hub.program_selector()->currentIndex(), 5); // the editor whose save failed is shown
    }

    // Code typed in the AI editor and not computed yet is an edit the hub marks, and "Save all"
    // computes it; code that does not compile keeps the window open and the file as it was.
    void typed_ai_code_is_marked_and_saved_on_close()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c0m012.dat"));
        testsupport::MonsterFixture monster = testsupport::MonsterFixture::sample();
        const QByteArray original = monster.build();
        QVERIFY(testsupport::write_file(path, original));
        KelvornWidget hub;
        hub.show();
        auto* ai = qobject_cast<BraskAIWidget*>(hub.editor(0));
        ai->open_file(path);
        // Opening a file alone does not mark the editor.
        QCOMPARE(hub.program_selector()->itemText(0), KelvornWidget::TAMSEL_OPTION_ITEMS.at(0));
        QTextEdit* code = ai->code_widget()->text_edit();
        // Typed code that has not been computed yet marks the selector label with " *".
        code->setPlainText(QStringLiteral("target: [NOBODY AT ALL]\n"));
        QCOMPARE(hub.program_selector()->itemText(0), QStringLiteral("BraskAI (AI editor) *"));

        BraskMessageCatcher errors;
        testsupport::SaveAskerSpy asker;
        asker.answer = SaveChoice::Save;
        // The target names nothing the code can be computed to, so Save fails, reports it and
        // keeps the window open.
        QVERIFY(!hub.close());
        QCOMPARE(errors.texts.size(), 1);
        QVERIFY(errors.texts[0].startsWith(QStringLiteral("Nothing was saved:")));
        // The failure leaves the file untouched and the typed text in place for the user to
        // correct.
        QCOMPARE(testsupport::read_file(path), original);
        QCOMPARE(code->toPlainText(), QStringLiteral("target: [NOBODY AT ALL]\n"));

        code->setPlainText(QStringLiteral("target: [201]\n"));
        // Code that computes lets the same Save all succeed, with no new error box.
        QVERIFY(hub.close());
        QCOMPARE(errors.texts.size(), 1);
        // Expected file: the sample with AI block 1 replaced by the computed code, padded as the
        // fixture pads blocks.
        monster.ai_blocks[1] = testsupport::padded_block(testsupport::hex("04 c9"));
        QCOMPARE(testsupport::read_file(path), monster.build());
    }

    // Rows check boxes in any order; the expected names follow the tool row's order whatever the
    // click order. Index 0 gives "Self", and index 8 gives both "Ostrik" and "OstrikCli", so the
    // row with all nine boxes yields ten names.
    void tools_to_update_data()
    {
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << QList<int>{} << QStringList{};
        QTest::newRow("Ostrik and Vintor") << QList<int>{8, 2} << QStringList{"Vintor", "Ostrik", "OstrikCli"};
        QTest::newRow("self only") << QList<int>{0} << QStringList{"Self"};
        QTest::newRow("all") << QList<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}
                             << QStringList{"Self", "BraskGui", "Vintor", "Melsk", "Pardle",
                                            "Hollin", "Fenwold", "Lurvin", "Ostrik", "OstrikCli"};
    }
    void tools_to_update()
    {
        QFETCH(QList<int>, checked);
        QFETCH(QStringList, expected);
        KelvornWidget hub;
        // Checking the boxes programmatically is enough: the hub does not need to be shown.
        for (int index : checked)
            hub.tool_widget(index)->check_box()->setChecked(true);
        QCOMPARE(hub.tools_to_update(), expected);
    }

    void icons_come_from_the_resource_folder()
    {
        QTemporaryDir icons;
        QVERIFY(icons.isValid());
        // The same 32x32 image is written under every icon name in ICO format; the save fails if
        // Qt has no ICO writer, which would end the test here.
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::darkCyan);
        for (const QString& name : TOOL_ICONS)
            QVERIFY(image.save(QDir(icons.path()).filePath(name), "ICO"));

        // The temporary folder is the resource folder the hub loads its icons from.
        KelvornWidget hub(icons.path());
        QVERIFY(has_pixmap(hub.windowIcon()));
        for (int i = 0; i < KelvornWidget::NB_EXTERNAL_TOOL; ++i)
            QVERIFY2(has_pixmap(hub.tool_widget(i)->button()->icon()), qPrintable(TOOL_ICONS.at(i)));

        // Missing icons are no error: the buttons just have none.
        KelvornWidget bare(QDir(icons.path()).filePath(QStringLiteral("missing")));
        // A folder that does not exist is accepted; the first tool button simply ends up without
        // an image.
        QVERIFY(!has_pixmap(bare.tool_widget(0)->button()->icon()));
    }

    // The shop editor loads item.txt from the resource folder at startup.
    void malformed_item_list_disables_only_the_shop_editor()
    {
        QTemporaryDir resources;
        QVERIFY(resources.isValid());
        QFile list(QDir(resources.path()).filePath(QStringLiteral("item.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write("00<(none)\nZZ<Potion");
        list.close();
        KelvornWidget hub(resources.path());
        auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
        QVERIFY(shop);
        // A bad list disables the shop editor only and keeps the message in startup_error; every
        // other editor stays enabled.
        QVERIFY(!shop->isEnabled());
        QVERIFY2(shop->startup_error().contains(QStringLiteral("line 2")), qPrintable(shop->startup_error()));
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i)
            QCOMPARE(hub.editor(i)->isEnabled(), i != 3);
    }

    void tool_button_starts_its_program()
    {
        KelvornWidget hub;
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        // Launchers resolve their paths when clicked, against the working folder of that moment.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The working folder becomes an empty temporary folder, so the relative path under
        // ExternalTools cannot exist.
        WorkingFolder folder(temp.path());
        OutputCapture capture;
        // Records every message box shown during the click.
        BoxCatcher catcher;
        // Tool 2 is Vintor.
        QTest::mouseClick(hub.tool_widget(2)->button(), Qt::LeftButton);
        QStringList boxes;
        // Joins title and text per box, so a failed check shows both in one string.
        for (qsizetype i = 0; i < catcher.texts.size(); ++i)
            boxes << catcher.titles[i] + QLatin1Char('|') + catcher.texts[i];
        // The missing file is logged first, with its relative path as stored.
        QVERIFY(capture.text().startsWith(QStringLiteral("The file 'ExternalTools/Vintor/Vintor.exe' was not found.\n")));
        // The log alone is no answer: the user is told what is missing and how to get it.
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith(QStringLiteral("Kelvorn - Error|The file 'ExternalTools/Vintor/Vintor.exe' was not found.")),
                 qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("Vintor is not installed")) && boxes[0].contains(QStringLiteral("Download all tools")),
                 qPrintable(boxes[0]));
    }

    // A size the user gives stays whichever editor is shown; an editor larger than the window scrolls.
    void keeps_its_size_across_editor_switches()
    {
        KelvornWidget hub;
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        // A size above the minimum size hint, so no editor's own minimum forces the window to
        // grow.
        const QSize size = hub.minimumSizeHint() + QSize(40, 20);
        hub.resize(size);
        // Visits every editor, comes back to the first and then goes on to the spreadsheet tool.
        for (int index : {1, 2, 3, 4, 5, 6, 0, 1}) {
            choose(hub, index);
            QCoreApplication::processEvents();
            QCOMPARE(hub.size(), size);
            QCOMPARE(hub.current_editor(), index);
        }
        // The spreadsheet tool is taller than this window: it scrolls inside it.
        choose(hub, 1);
        QCoreApplication::processEvents();
        // Each editor is placed in a QScrollArea: setWidget puts it in the area's viewport, so the
        // editor's grandparent is the area.
        auto* page = qobject_cast<QScrollArea*>(hub.editor(1)->parentWidget()->parentWidget());
        QVERIFY(page);
        // A vertical scroll range above zero means the content is taller than the viewport.
        QVERIFY(page->verticalScrollBar()->maximum() > 0);
    }

    void size_and_place_are_kept_for_the_next_start()
    {
        QSize size;
        {
            KelvornWidget first;
            // A first start fits the screen's height (its width is at least the tool row's).
            QVERIFY(first.first_start_size().height() <= first.screen()->availableGeometry().height());
            // The first-start size is applied in the constructor, before the window is shown.
            QCOMPARE(first.size(), first.first_start_size());
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            // Width just above the minimum, height 500, a height that differs from the first-start
            // one.
            size = QSize(first.minimumSizeHint().width() + 30, 500);
            first.resize(size);
            // Closing writes the size to the settings that the next hub reads; init clears them
            // only between test functions.
            QVERIFY(first.close());
        }
        // The test screen is narrower than the tool row: the height tells.
        KelvornWidget second;
        QCOMPARE(second.height(), size.height());
    }

    // Ctrl+O is the shown editor's own open action: each one asks for its own kind of file.
    void open_shortcut_reaches_the_shown_editor_data()
    {
        // Captions in selector order; two editors share "Search dat file" and two share "Find FF8
        // exe", so only the position ties a caption to its editor.
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("caption");
        const QStringList captions = {"Search dat file", "Select dat file", "Find file", "Search shop.bin file",
                                      "Find FF8 exe", "Search dat file", "Find FF8 exe"};
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i)
            QTest::addRow("%s", qPrintable(KelvornWidget::TAMSEL_OPTION_ITEMS.at(i))) << i << captions.at(i);
    }
    void open_shortcut_reaches_the_shown_editor()
    {
        QFETCH(int, editor);
        QFETCH(QString, caption);
        KelvornWidget hub;
        hub.show();
        // Shortcuts reach only the active window, hence activation and the wait before any key is
        // sent.
        hub.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hub));
        choose(hub, editor);
        // Created after the switch, so only the dialog opened by Ctrl+O is recorded, and exactly
        // one must appear.
        FileDialogCatcher dialogs;
        // The click blocks in the dialog's event loop until the catcher's timer rejects it.
        QTest::keyClick(&hub, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(dialogs.captions, QStringList{caption});
    }

    // Ctrl+S saves the shown editor's file; with nothing open there is nothing to save.
    void save_shortcut_saves_the_shown_editor()
    {
        QTemporaryDir dir;
        const QString shop_path = dir.filePath(QStringLiteral("shop.bin"));
        const QByteArray original = shopfixture::shop_file();
        QVERIFY(testsupport::write_file(shop_path, original));
        KelvornWidget hub;
        hub.show();
        hub.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hub));
        choose(hub, 3);
        // With no file open, both Save and Save all are disabled.
        QVERIFY(!hub.save_action()->isEnabled());
        QVERIFY(!hub.save_all_action()->isEnabled());
        auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
        shop->load_file(shop_path);
        // Save is enabled as soon as a file is loaded, even before any edit; Save all waits for a
        // modification.
        QVERIFY(hub.save_action()->isEnabled());
        shop->rare_check(0)->click();
        QVERIFY(hub.save_all_action()->isEnabled());
        QTest::keyClick(&hub, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!shop->document().is_modified());
        QVERIFY(testsupport::read_file(shop_path) != original);
        QCOMPARE(hub.program_selector()->itemText(3), KelvornWidget::TAMSEL_OPTION_ITEMS.at(3));

        // Ctrl+Shift+S saves every editor, from whichever is shown, and comes back to it.
        shop->rare_check(1)->click();
        // Content after the first save, to show that Save all writes again.
        const QByteArray once = testsupport::read_file(shop_path);
        // The AI editor is shown while the shop holds the edit: Save all must reach editors that
        // are hidden.
        choose(hub, 0);
        QTest::keyClick(&hub, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!shop->document().is_modified());
        QVERIFY(testsupport::read_file(shop_path) != once);
        QCOMPARE(hub.current_editor(), 0);
    }

    // Tab goes from the selector straight to the shown editor's own controls, not across the tool row.
    void tab_reaches_the_editor_first()
    {
        KelvornWidget hub;
        hub.show();
        hub.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&hub));
        // The shown editor has the focus from the start.
        QVERIFY(hub.editor(0)->isAncestorOf(QApplication::focusWidget()));
        for (int i = 0; i < KelvornWidget::NB_EDITOR; ++i) {
            choose(hub, i);
            // Focus starts on the selector for each editor, so a single Tab must land inside that
            // editor.
            hub.program_selector()->setFocus();
            QTest::keyClick(hub.program_selector(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // On failure, prints the editor label and the class and tooltip of whatever holds the
            // focus, or "none".
            QVERIFY2(focus && hub.editor(i)->isAncestorOf(focus),
                     qPrintable(KelvornWidget::TAMSEL_OPTION_ITEMS.at(i) + QStringLiteral(": ") +
                                (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') +
                                             focus->toolTip()
                                       : QStringLiteral("none"))));
        }
    }

    // A dropped file opens in the editor of its kind: the shown editor when it opens that kind.
    void dropped_files_open_in_their_editor()
    {
        QTemporaryDir dir;
        const QString shop_path = dir.filePath(QStringLiteral("shop.bin"));
        QVERIFY(testsupport::write_file(shop_path, shopfixture::shop_file()));
        const QString monster_path = dir.filePath(QStringLiteral("boss.dat"));
        QVERIFY(testsupport::write_file(monster_path, testsupport::MonsterFixture::sample().build()));
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        QVERIFY(testsupport::write_file(notes, "hello"));

        KelvornWidget hub;
        hub.show();
        QVERIFY(QTest::qWaitForWindowExposed(&hub));
        choose(hub, 5);
        // Heap-allocated because drag events only point at their mime data; the test deletes it
        // itself after both events are handled.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(monster_path), QUrl::fromLocalFile(shop_path)});
        // The enter event must be accepted, or a real drag would never produce a drop on this
        // window.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&hub, &enter);
        QVERIFY(enter.isAccepted());
        // The monster file comes first, then the shop file.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&hub, &drop);
        // QTRY_COMPARE retries for a while, so the check holds whether the files open during the
        // drop or from a later event.
        QTRY_COMPARE(hub.editor(3)->current_file_name(), shop_path);
        // The sequence editor was shown and opens monster files: the monster went there, not to the AI editor.
        QCOMPARE(hub.editor(5)->current_file_name(), monster_path);
        QVERIFY(hub.editor(0)->current_file_name().isEmpty());
        // The editor of the last dropped file ends up shown.
        QCOMPARE(hub.current_editor(), 3);
        // The most recent file comes first: the shop file, dropped second, leads the list.
        QCOMPARE(hub.recent_files(), (QStringList{shop_path, monster_path}));
        delete mime;

        BoxCatcher boxes;
        // A file no editor opens gives one error box and leaves the shown editor as it was.
        hub.open_files({notes});
        QCOMPARE(boxes.titles, QStringList{QStringLiteral("Kelvorn - Error")});
        QVERIFY(boxes.texts[0].startsWith(QStringLiteral("No editor of Kelvorn opens notes.txt")));
        QCOMPARE(hub.current_editor(), 3);
    }

    // File > Open recent: the last eight files over all editors, each reopened in its editor.
    void recent_files_keep_the_last_eight()
    {
        QTemporaryDir dir;
        QStringList paths;
        // prepend makes paths[0] the file created last (shop9) and paths[9] the first (shop0).
        for (int i = 0; i < 10; ++i) {
            paths.prepend(dir.filePath(QStringLiteral("shop%1.bin").arg(i)));
            QVERIFY(testsupport::write_file(paths.first(), shopfixture::shop_file()));
        }
        {
            KelvornWidget hub;
            // An empty list still shows one entry, a disabled placeholder.
            QCOMPARE(hub.recent_menu()->actions().size(), 1);
            QVERIFY(!hub.recent_menu()->actions()[0]->isEnabled());
            auto* shop = qobject_cast<GarrowShop*>(hub.editor(3));
            // Loads from paths[9] down to paths[0], so paths[0] is the newest; reopening paths[3]
            // puts it first, leaving paths[8] and paths[9] beyond the eight kept.
            for (qsizetype i = paths.size() - 1; i >= 0; --i)
                shop->load_file(paths[i]);
            shop->load_file(paths[3]); // opened again: it moves to the top, once
        }
        KelvornWidget hub;
        const QStringList expected = {paths[3], paths[0], paths[1], paths[2], paths[4], paths[5], paths[6], paths[7]};
        QCOMPARE(hub.recent_files(), expected);
        // Menu entries follow recent_files(): entry 1 is paths[0].
        QAction* second = hub.recent_menu()->actions()[1];
        QVERIFY(second->text().contains(QStringLiteral("GarrowShop (Shop editor)")));
        second->trigger();
        QCOMPARE(hub.current_editor(), 3);
        QCOMPARE(hub.editor(3)->current_file_name(), paths[0]);

        // A file gone since is taken off the list, and the user is told.
        QVERIFY(QFile::remove(paths[5]));
        BoxCatcher boxes;
        // Entry 5 is paths[5], deleted just before: one box, the entry is removed, and the shop
        // keeps its current file.
        hub.recent_menu()->actions()[5]->trigger();
        QCOMPARE(boxes.titles.size(), 1);
        QVERIFY(!hub.recent_files().contains(paths[5]));
        QCOMPARE(hub.editor(3)->current_file_name(), paths[0]);
    }

    void log_file_name()
    {
        const QDateTime start(QDate(2026, 3, 4), QTime(5, 6, 7));
        // Year in four digits, then month and day, an underscore, then hours, minutes and seconds,
        // each padded to two digits, so five o'clock gives 05.
        QCOMPARE(KelvornWidget::log_file_name(start), QStringLiteral("logs/Kelvorn_20260304_050607.log"));
    }

    void setup_logging_sends_both_streams_to_one_new_file()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        // The log goes under a relative logs folder, which is created in this temporary working
        // folder.
        WorkingFolder folder(temp.path());
        const QDateTime start(QDate(2026, 12, 31), QTime(23, 59, 58));
        const QString log = QDir(temp.path()).filePath(QStringLiteral("logs/Kelvorn_20261231_235958.log"));

        {
            StreamGuard guard;
            // After this call, both descriptors 1 and 2 write to the same new file.
            KelvornWidget::setup_logging(start);
            std::fputs("first start: out\n", stdout);
            // stdout is flushed before stderr is written, which fixes the order of the two lines
            // in the file.
            std::fflush(stdout);
            // Non-ASCII text is written as UTF-8 bytes and must come back unchanged through
            // fromUtf8.
            std::fputs("first start: err \xc3\xa9\n", stderr);
        }
        QCOMPARE(file_text(log), QStringLiteral("first start: out\nfirst start: err é\n"));

        // A second start in the same second reuses the name and starts the file afresh.
        {
            StreamGuard guard;
            // Same start time, same name: the second call truncates the file instead of appending.
            KelvornWidget::setup_logging(start);
            std::fputs("second\n", stdout);
        }
        QCOMPARE(file_text(log), QStringLiteral("second\n"));
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the window system need.
QTEST_MAIN(KelvornWidgetTest)
#include "kelvornwidget_test.moc"

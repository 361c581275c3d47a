// The shop editor window: showing shops, editing entries, saving, and openings that fail.
#include "garrowshop.h"

#include "saveaskerspy.h"
#include "shopfixture.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using shopfixture::entry_pos;
using shopfixture::shop_file;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// The editor with its dialog and message box replaced by recorders.
class ScriptedShop : public GarrowShop {
public:
    using GarrowShop::GarrowShop;

    // Returned by the file dialog override; an empty string acts as a cancelled dialog.
    QString file_answer;
    // Counts how often the file dialog was asked for.
    int file_asked = 0;
    // Error texts recorded in place of message boxes.
    QStringList errors;

protected:
    QString ask_shop_file() override
    {
        ++file_asked;
        return file_answer;
    }
    void show_error(const QString& text) override { errors << text; }
};

int shown_id(GarrowShop& shop, int entry)
{
    // The item id is the combo's data. Index and text do not identify it, since names can repeat.
    return shop.item_combo(entry)->currentData().toInt();
}

// Chooses the combo box entry carrying `id`, as a user would.
void choose_item(GarrowShop& shop, int entry, int id)
{
    QComboBox* combo = shop.item_combo(entry);
    // findData gives -1 when no choice carries the id, and the check then fails.
    const int index = combo->findData(id);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
}

} // namespace

class GarrowShopTest : public QObject {
    Q_OBJECT

private slots:
    void builds_the_window();
    void shows_the_chosen_shop();
    void edits_in_two_shops_are_saved_and_reopened();
    void rare_byte_7_is_kept_until_toggled();
    void unknown_id_is_shown_and_written_back();
    void same_names_save_their_own_ids();
    void failed_opening_keeps_the_previous_file();
    void second_file_replaces_the_first();
    void save_without_a_file_does_nothing();
    void malformed_item_list_disables_the_editor();
    void edits_are_unsaved_until_saved_data();
    void edits_are_unsaved_until_saved();
    void opening_with_edits_asks_first_data();
    void opening_with_edits_asks_first();

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
};

void GarrowShopTest::builds_the_window()
{
    // Made without a folder, the window reads the built-in resources and must report no startup
    // error.
    ScriptedShop shop;
    QVERIFY(shop.startup_error().isEmpty());
    QCOMPARE(shop.windowTitle(), QStringLiteral("GarrowShop"));
    QCOMPARE(shop.shop_combo()->count(), 20);
    QCOMPARE(shop.shop_combo()->itemText(0), QStringLiteral("Timber Pet Shop"));
    QCOMPARE(shop.shop_combo()->itemText(19), QStringLiteral("Esthar Shop!!! (Johnny's shop)"));
    QCOMPARE(shop.open_button()->size(), QSize(40, 40));
    QCOMPARE(shop.save_button()->iconSize(), QSize(30, 30));
    // Each item combo offers one choice per item in the manager's list.
    QCOMPARE(shop.item_combo(0)->count(), static_cast<int>(shop.manager()->item_values().size()));
    QCOMPARE(shop.rare_check(15)->text(), QStringLiteral("Rare"));
    QCOMPARE(shop.rare_check(15)->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!shop.image_label()->pixmap().isNull());
}

void GarrowShopTest::shows_the_chosen_shop()
{
    // Shop 7 gets entry 0 with rare byte 0 (rare) and entry 1 with 0xFF (not rare).
    QVERIFY(write_file(path("show.bin"), shop_file({{7, 0, 0x09, 0x00}, {7, 1, 0x0A, 0xFF}})));
    ScriptedShop shop;
    shop.load_file(path("show.bin"));
    QCOMPARE(shop.file_path(), path("show.bin"));
    // Choosing the shop in the combo refreshes every entry widget.
    shop.shop_combo()->setCurrentIndex(7);
    QCOMPARE(shop.current_shop_index(), 7);
    QCOMPARE(shown_id(shop, 0), 0x09);
    // In the built-in list, id 0x09 is named "Elixir".
    QCOMPARE(shop.item_combo(0)->currentText(), QStringLiteral("Elixir"));
    QVERIFY(shop.rare_check(0)->isChecked());
    QVERIFY(!shop.rare_check(1)->isChecked());
    // Shop 7 has no picture; shop 16's picture has no extension and still shows.
    QVERIFY(shop.image_label()->pixmap().isNull());
    shop.shop_combo()->setCurrentIndex(16);
    QVERIFY(!shop.image_label()->pixmap().isNull());
    // Showing a shop records nothing.
    QCOMPARE(shop.manager()->shop_data(), read_file(path("show.bin")));
}

void GarrowShopTest::edits_in_two_shops_are_saved_and_reopened()
{
    const QByteArray original = shop_file({}, "tail");
    QVERIFY(write_file(path("edit.bin"), original));
    {
        ScriptedShop shop;
        shop.file_answer = path("edit.bin");
        // The open button asks the dialog override, which answers with edit.bin.
        QTest::mouseClick(shop.open_button(), Qt::LeftButton);
        choose_item(shop, 4, 0x20);
        // A click flips the shown rare state, whatever the stored byte is.
        shop.rare_check(4)->click();
        shop.shop_combo()->setCurrentIndex(13);
        choose_item(shop, 15, 0x07);
        shop.rare_check(0)->click();
        QTest::mouseClick(shop.save_button(), Qt::LeftButton);
        QVERIFY(shop.errors.isEmpty());
    }
    QByteArray expected = original;
    expected[entry_pos(0, 4)] = 0x20;
    // The expected rare byte is the flip of the shown state. A stored 0 (shown rare) becomes 0xFF,
    // and any other byte becomes 0.
    expected[entry_pos(0, 4) + 1] = original[entry_pos(0, 4) + 1] == '\0' ? '\xff' : '\0';
    expected[entry_pos(13, 15)] = 0x07;
    expected[entry_pos(13, 0) + 1] = original[entry_pos(13, 0) + 1] == '\0' ? '\xff' : '\0';
    QCOMPARE(read_file(path("edit.bin")), expected);

    // A fresh window checks that the saved bytes read back as the same choices.
    ScriptedShop reopened;
    reopened.load_file(path("edit.bin"));
    QCOMPARE(shown_id(reopened, 4), 0x20);
    // An entry shows as rare exactly when its byte is 0.
    QCOMPARE(reopened.rare_check(4)->isChecked(), expected[entry_pos(0, 4) + 1] == '\0');
    reopened.shop_combo()->setCurrentIndex(13);
    QCOMPARE(shown_id(reopened, 15), 0x07);
}

void GarrowShopTest::rare_byte_7_is_kept_until_toggled()
{
    QVERIFY(write_file(path("rare.bin"), shop_file({{0, 0, 0x01, 0x07}, {0, 1, 0x01, 0x07}})));
    ScriptedShop shop;
    shop.load_file(path("rare.bin"));
    // Byte 7 is shown as not rare.
    QVERIFY(!shop.rare_check(0)->isChecked());
    choose_item(shop, 0, 0x02);  // another change in the entry keeps its rare byte
    shop.rare_check(1)->click(); // checked: rare
    shop.save_file();
    const QByteArray saved = read_file(path("rare.bin"));
    // Entry 0 reads 02 07: the id changed and the odd byte stayed. Entry 1 reads 01 00: clicked to
    // rare.
    QCOMPARE(saved.mid(0, 4), QByteArray("\x02\x07\x01\x00", 4));
    shop.rare_check(1)->click(); // unchecked again: written as not rare
    shop.save_file();
    // Byte 3 is entry 1's rare byte, written as 0xFF once it is unchecked.
    QCOMPARE(read_file(path("rare.bin")).at(3), '\xff');
}

void GarrowShopTest::unknown_id_is_shown_and_written_back()
{
    const QByteArray original = shop_file({{0, 2, 0xF0, 0xFF}});
    QVERIFY(write_file(path("unknown.bin"), original));
    ScriptedShop shop;
    shop.load_file(path("unknown.bin"));
    // Id 0xF0 is not in the list, so an extra choice named after it is added to show it.
    QCOMPARE(shop.item_combo(2)->currentText(), QStringLiteral("240:UNKNOWN"));
    // Two clicks return the entry to where it started, and the saved file must match the original
    // byte for byte.
    shop.rare_check(3)->click();
    shop.rare_check(3)->click();
    shop.save_file();
    QCOMPARE(read_file(path("unknown.bin")), original);
    // The extra choice belongs to the shop that has the id.
    const int known = static_cast<int>(shop.manager()->item_values().size());
    shop.shop_combo()->setCurrentIndex(1);
    // Shop 1 holds no unknown id, so its combo offers only the listed items.
    QCOMPARE(shop.item_combo(2)->count(), known);
}

void GarrowShopTest::same_names_save_their_own_ids()
{
    QTemporaryDir resources;
    // The custom list holds "Potion" twice, under ids 1 and 2.
    QVERIFY(write_file(QDir(resources.path()).filePath("item.txt"), "00<(none)\n01<Potion\n02<Potion\n03<Ether"));
    QVERIFY(write_file(path("same.bin"), shop_file({{0, 0, 0x02, 0xFF}, {0, 1, 0x03, 0xFF}})));
    ScriptedShop shop(resources.path());
    shop.load_file(path("same.bin"));
    // Id 2 is the third choice, at index 2.
    QCOMPARE(shop.item_combo(0)->currentIndex(), 2);
    // Index 1 is the first "Potion", id 1.
    shop.item_combo(1)->setCurrentIndex(1); // the first "Potion"
    shop.save_file();
    // The two entries save as 02 ff and 01 ff, each keeping its own id.
    QCOMPARE(read_file(path("same.bin")).left(4), QByteArray("\x02\xff\x01\xff", 4));
}

void GarrowShopTest::failed_opening_keeps_the_previous_file()
{
    const QByteArray first = shop_file();
    QVERIFY(write_file(path("good.bin"), first));
    // 100 bytes is too short for a shop file, so opening it fails.
    QVERIFY(write_file(path("short.bin"), first.left(100)));
    ScriptedShop shop;
    shop.load_file(path("good.bin"));
    choose_item(shop, 0, 0x30);
    testsupport::SaveAskerSpy asker;
    // The edit above triggers the save question, which is answered with Discard.
    asker.answer = SaveChoice::Discard;

    shop.file_answer = path("short.bin");
    QTest::mouseClick(shop.open_button(), Qt::LeftButton);
    QCOMPARE(shop.errors.size(), 1);
    // The error names only the file, then the kind of error raised.
    QVERIFY2(shop.errors[0].startsWith(QStringLiteral("Cannot open short.bin: ValueError: ")), qPrintable(shop.errors[0]));
    QCOMPARE(shop.file_path(), path("good.bin"));
    // After the failed opening, the edit and the previous file stay in place.
    QCOMPARE(shown_id(shop, 0), 0x30);

    shop.save_file();
    QCOMPARE(read_file(path("good.bin")).at(0), '\x30');
    QCOMPARE(read_file(path("short.bin")), first.left(100));
}

void GarrowShopTest::second_file_replaces_the_first()
{
    const QByteArray first = shop_file();
    const QByteArray second = shop_file({{0, 0, 0x44, 0x00}}, "second");
    QVERIFY(write_file(path("one.bin"), first));
    QVERIFY(write_file(path("two.bin"), second));
    ScriptedShop shop;
    shop.load_file(path("one.bin"));
    choose_item(shop, 1, 0x11);
    testsupport::SaveAskerSpy asker;
    // Discarding drops the edit in one.bin, which then stays unchanged on disk.
    asker.answer = SaveChoice::Discard;
    shop.load_file(path("two.bin"));
    QCOMPARE(shown_id(shop, 0), 0x44);
    shop.save_file();
    QCOMPARE(read_file(path("two.bin")), second);
    QCOMPARE(read_file(path("one.bin")), first);
}

void GarrowShopTest::save_without_a_file_does_nothing()
{
    ScriptedShop shop;
    // An edit made with no file open.
    choose_item(shop, 0, 0x05);
    // Disabled until a file is open, and writing nothing if called all the same.
    QVERIFY(!shop.save_button()->isEnabled());
    // save_file() reports false and shows no error.
    QVERIFY(!shop.save_file());
    QVERIFY(shop.errors.isEmpty());
    // A cancelled dialog opens nothing either.
    QTest::mouseClick(shop.open_button(), Qt::LeftButton);
    QVERIFY(shop.file_path().isEmpty());
    QVERIFY(!shop.save_button()->isEnabled());

    ScriptedShop opened;
    QVERIFY(write_file(path("enabled.bin"), shop_file({})));
    opened.load_file(path("enabled.bin"));
    // Opening a file enables saving.
    QVERIFY(opened.save_button()->isEnabled());
}

void GarrowShopTest::edits_are_unsaved_until_saved_data()
{
    QTest::addColumn<bool>("rare");
    // Each row chooses the kind of edit: a changed item or a toggled rare flag.
    QTest::newRow("item") << false;
    QTest::newRow("rare flag") << true;
}

void GarrowShopTest::edits_are_unsaved_until_saved()
{
    QFETCH(bool, rare);
    QVERIFY(write_file(path("flag.bin"), shop_file()));
    ScriptedShop shop;
    // Nothing to save before a file is open.
    choose_item(shop, 0, 0x05);
    // With no file open, no edit counts.
    QVERIFY(!shop.document().is_modified());
    shop.load_file(path("flag.bin"));
    QCOMPARE(shop.document().file_path(), path("flag.bin"));
    // Showing another shop, or choosing what an entry already holds, is no edit.
    shop.shop_combo()->setCurrentIndex(3);
    choose_item(shop, 0, shown_id(shop, 0));
    QVERIFY(!shop.document().is_modified());

    if (rare)
        shop.rare_check(2)->click();
    else
        choose_item(shop, 2, 0x09);
    QVERIFY(shop.document().is_modified());
    // save_document() reports success and clears the modified flag.
    QVERIFY(shop.save_document());
    QVERIFY(!shop.document().is_modified());
    QVERIFY(read_file(path("flag.bin")) != shop_file());
}

void GarrowShopTest::opening_with_edits_asks_first_data()
{
    // The rows pair each answer to the save question with whether the save can succeed.
    testsupport::add_save_question_rows();
}

void GarrowShopTest::opening_with_edits_asks_first()
{
    QFETCH(int, answer);
    QFETCH(bool, save_fails);
    // The outcome says whether the file is reopened and whether the edit is written.
    const testsupport::SaveQuestionOutcome outcome = testsupport::save_question_outcome(answer, save_fails);
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("ask.bin"));
    QVERIFY(write_file(file, shop_file()));
    ScriptedShop shop;
    shop.load_file(file);
    choose_item(shop, 0, 0x30);
    // A folder gone since the opening: the save cannot write.
    if (save_fails)
        QVERIFY(QDir(folder.path()).removeRecursively());

    testsupport::SaveAskerSpy asker;
    // The answer to the save question is taken from the row.
    asker.answer = static_cast<SaveChoice>(answer);
    // If the dialog is reached, it reopens the same file.
    shop.file_answer = file;
    QTest::mouseClick(shop.open_button(), Qt::LeftButton);
    // The question is asked once, naming the window and the file.
    QVERIFY(testsupport::asked_once_to_save(asker, QStringLiteral("GarrowShop"), QStringLiteral("ask.bin")));
    // The file dialog is reached only when the answer lets the opening go ahead.
    QCOMPARE(shop.file_asked, outcome.reopened ? 1 : 0);
    // The file starts with 0x30 only if the edit was saved.
    QCOMPARE(read_file(file).startsWith('\x30'), outcome.written);
    // A save that fails shows exactly one error.
    QCOMPARE(shop.errors.size(), save_fails ? 1 : 0);
    // A reopening that did not write shows the file's original id; in every other case the edit,
    // 0x30, stays shown.
    QCOMPARE(shown_id(shop, 0), outcome.reopened && !outcome.written ? static_cast<int>(shop_file().at(0)) : 0x30);
    // Unsaved changes remain exactly when the file was not reopened.
    QCOMPARE(shop.document().is_modified(), !outcome.reopened);
}

void GarrowShopTest::malformed_item_list_disables_the_editor()
{
    QTemporaryDir resources;
    QVERIFY(write_file(QDir(resources.path()).filePath("item.txt"), "00<(none)\nPotion"));
    ScriptedShop shop(resources.path());
    QVERIFY(!shop.isEnabled());
    QVERIFY(shop.manager() == nullptr);
    QVERIFY2(shop.startup_error().contains(QStringLiteral("line 2")), qPrintable(shop.startup_error()));
    const QLabel* message = shop.findChild<QLabel*>();
    QVERIFY(message && message->text().contains(shop.startup_error()));
    // Its actions are harmless.
    shop.load_file(path("anything.bin"));
    // With no manager, opening and saving do nothing and show no error.
    shop.save_file();
    QVERIFY(shop.errors.isEmpty());
}

// A full QApplication is created, as the widgets need one.
QTEST_MAIN(GarrowShopTest)
#include "garrowshop_test.moc"

// The sequence editor window on a synthetic monster file: rows and decoding, Analyze, saving, the XML
// exchange, and what failed actions must leave alone.
#include "braskseqwidget.h"

#include "braskmanager.h"
#include "braskmessage.h"
#include "gamedata.h"
#include "monsteranalyser.h"
#include "monsterfixture.h"
#include "saveaskerspy.h"
#include "seqwidget.h"
#include "testsupport.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using testsupport::hex;
using testsupport::MonsterFixture;
using testsupport::read_file;
using testsupport::write_file;

namespace {

// Takes the editor's message boxes while alive.
struct MessageCatcher {
    // One recorded message box, holding the icon, title and text exactly as the editor passed them
    // to the handler.
    struct Message {
        QMessageBox::Icon icon;
        QString title;
        QString text;
    };
    // Boxes in the order they were raised. Tests compare the count as well as the content, so an
    // unexpected extra box also fails the test.
    QList<Message> messages;
    MessageCatcher()
    {
        // The handler captures this, so it records into this catcher only. Tests create the
        // catcher after opening the editor, so messages raised while opening are not counted
        // unless the test means to count them.
        BraskMessage::set_handler([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
            messages.append({icon, title, text});
        });
    }
    // Replacing the handler with an empty one keeps the editor from calling into a catcher whose
    // list no longer exists.
    ~MessageCatcher() { BraskMessage::set_handler({}); }
};

// Plain text of each row in the editor's row order, which follows storage order rather than id
// order.
QStringList row_texts(const BraskSeqWidget& editor)
{
    QStringList out;
    for (SeqWidget* row : editor.rows())
        out.append(row->text_edit()->toPlainText());
    return out;
}

// The id of each row in row order. The fixture stores ids as 0, 2, 1, 3, so a result of {0, 2, 1,
// 3} shows the rows were not sorted.
QList<int> row_ids(const BraskSeqWidget& editor)
{
    QList<int> out;
    for (SeqWidget* row : editor.rows())
        out.append(row->getId());
    return out;
}

} // namespace

// Every file lives in m_dir. Since init rewrites c0m012.dat before each test function, each test
// starts from the unmodified fixture whatever an earlier test saved.
class BraskSeqWidgetTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    MonsterFixture m_fixture;

    // With no path the editor opens the fixture file. The unique_ptr destroys the editor at the
    // end of the test, which lets two editors on the same file coexist, as in the save and reopen
    // test.
    std::unique_ptr<BraskSeqWidget> open_editor(const QString& path = QString())
    {
        auto editor = std::make_unique<BraskSeqWidget>();
        editor->open_file(path.isEmpty() ? m_path : path);
        return editor;
    }

    // Path of a file inside the temporary directory. Whether that file exists is up to the test.
    QString file(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // QtTest calls init before every test function, so edits and saves never leak from one test
    // into the next.
    void init()
    {
        // The monster name is stored in the game's text encoding. The editor's label must decode
        // it back to "Bomb".
        GameData names(QStringLiteral("Quillane"));
        m_fixture = MonsterFixture::sample(names.translate_str_to_hex(QStringLiteral("Bomb")));
        // Storage order 0, 2, 1, 3 covers an empty sequence (id 0), a sound command (id 1) and a
        // byte the decoder does not know (id 3).
        m_fixture.sequences = {{0, QByteArray()}, {2, hex("0a 1b a2")}, {1, hex("05 b8 2a 06 03 a2")}, {3, hex("ff")}};
        m_path = file(QStringLiteral("c0m012.dat"));
        QVERIFY(write_file(m_path, m_fixture.build()));
    }

    // A fresh editor has no file, so every file action is disabled and the monster label is
    // hidden.
    void starts_empty()
    {
        BraskSeqWidget editor;
        QCOMPARE(editor.windowTitle(), QStringLiteral("BraskAI"));
        QVERIFY(editor.rows().isEmpty());
        QVERIFY(!editor.button(QStringLiteral("xml_import"))->isEnabled());
        QVERIFY(!editor.button(QStringLiteral("xml_export"))->isEnabled());
        QVERIFY(editor.monster_label()->isHidden());
        // Nothing open: save is disabled, writes nothing and asks nothing.
        QVERIFY(!editor.button(QStringLiteral("save"))->isEnabled());
        MessageCatcher catcher;
        // save_file reports failure with false instead of raising a box.
        QVERIFY(!editor.save_file());
        QVERIFY(catcher.messages.isEmpty());
    }

    // Opening fills the label, enables the file actions and fills both the rows and the decoding.
    void opening_shows_rows_and_decoding()
    {
        auto editor = open_editor();
        QCOMPARE(editor->file_loaded(), m_path);
        // The label joins the decoded monster name and the file name without its directory.
        QCOMPARE(editor->monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
        QVERIFY(!editor->monster_label()->isHidden());
        QVERIFY(editor->button(QStringLiteral("save"))->isEnabled());
        QVERIFY(editor->button(QStringLiteral("xml_import"))->isEnabled());
        QVERIFY(editor->button(QStringLiteral("xml_export"))->isEnabled());
        // Storage order, lower-case pairs.
        QCOMPARE(row_ids(*editor), (QList<int>{0, 2, 1, 3}));
        QCOMPARE(row_texts(*editor), (QStringList{QString(), "0a 1b a2", "05 b8 2a 06 03 a2", "ff"}));
        // The decoding lists each sequence under its id in storage order, with a blank line after
        // each. Bytes appear in upper case here but in lower case in the rows. In B8 2A 06 03,
        // 0x2A is 42, giving "sound 0:42", and the last byte 03 gives the channels.
        QCOMPARE(editor->decoding()->toPlainText(),
                 QStringLiteral("--- seq 0 ---\n\n"
                                "--- seq 2 ---\n0A: Play animation 0x0A and wait for its last frame\n"
                                "1B: Play animation 0x1B and wait for its last frame\nA2: End of sequence\n\n"
                                "--- seq 1 ---\n05: Play animation 0x05 and wait for its last frame\n"
                                "B8 2A 06 03: Play sound 0:42 from the general list on channels 3 (fixed volume 128)\n"
                                "A2: End of sequence\n\n"
                                "--- seq 3 ---\nFF: Unknown\n\n"));
    }

    // Analyze decodes whatever the rows currently hold. It writes neither into the loaded monster
    // nor to disk.
    void analyze_decodes_edited_rows_without_saving()
    {
        auto editor = open_editor();
        // Row 3 holds id 3, whose stored byte is ff. The new text c3 85 decodes with 0x85 = 133 as
        // the scratch slot.
        editor->rows()[3]->text_edit()->setPlainText(QStringLiteral("c3 85"));
        editor->findChild<QPushButton*>(QStringLiteral("analyze"))->click();
        QVERIFY(editor->decoding()->toPlainText().endsWith(
            QStringLiteral("--- seq 3 ---\nC3 85: Set current value to scratch slot 133\n\n")));
        // The model still holds the bytes read from the file, so Analyze did not commit the edit.
        QCOMPARE(editor->brask_manager().enemy().seq_animation_data.seq_animation_data[3].data, hex("ff"));
        QCOMPARE(read_file(m_path), m_fixture.build());
    }

    // Saving rows that were not touched must rebuild the same bytes, so the writer and reader
    // agree on every field of the fixture.
    void saving_unchanged_rows_keeps_the_file_byte_for_byte()
    {
        auto editor = open_editor();
        editor->save_file();
        QCOMPARE(read_file(m_path), m_fixture.build());
    }

    // One edit goes out through XML export, back in through import, then onto disk and back
    // through a reopen.
    void edit_export_import_save_and_reopen()
    {
        auto editor = open_editor();
        // Mixed-case input. The export normalises it to upper-case pairs.
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("0a 1B 9f 01 ff A2"));
        const QString xml = file(QStringLiteral("c0m012.xml"));
        editor->export_xml(xml);
        QVERIFY(read_file(xml).contains("<data>0A 1B 9F 01 FF A2</data>"));
        // The well-formedness check runs only where xmllint is installed. A nonzero exit fails the
        // test.
        const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (!xmllint.isEmpty())
            QCOMPARE(QProcess::execute(xmllint, {QStringLiteral("--noout"), xml}), 0);

        // The row is overwritten first, so the import can be seen replacing it.
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("a9"));
        editor->import_xml(xml);
        // Imported bytes reappear in the row as lower-case pairs, and the decoding is refreshed
        // from them.
        QCOMPARE(row_texts(*editor)[1], QStringLiteral("0a 1b 9f 01 ff a2"));
        QVERIFY(editor->decoding()->toPlainText().contains(QStringLiteral("9F 01 FF: Blink timeline\n")));
        // Imported, not yet written.
        QCOMPARE(read_file(m_path), m_fixture.build());

        // After the save, a second editor on the same path must show the same rows in the same
        // order.
        editor->save_file();
        auto reopened = open_editor();
        QCOMPARE(row_ids(*reopened), (QList<int>{0, 2, 1, 3}));
        QCOMPARE(row_texts(*reopened), row_texts(*editor));
        MonsterFixture expected = m_fixture;
        // Only storage position 1 (id 2) changed. Every other byte of the file must match the
        // fixture.
        expected.sequences[1].data = hex("0a 1b 9f 01 ff a2");
        QCOMPARE(read_file(m_path), expected.build());
    }

    // An export followed by an import of the same file is an identity on rows, ids and decoding.
    void export_then_import_changes_nothing()
    {
        auto editor = open_editor();
        const QStringList rows = row_texts(*editor);
        const QString decoding = editor->decoding()->toPlainText();
        const QString xml = file(QStringLiteral("same.xml"));
        editor->export_xml(xml);
        editor->import_xml(xml);
        QCOMPARE(row_texts(*editor), rows);
        QCOMPARE(row_ids(*editor), (QList<int>{0, 2, 1, 3}));
        QCOMPARE(editor->decoding()->toPlainText(), decoding);
    }

    // Each malformed file comes with a fragment of the message it must produce. The fragments
    // cover the parser, a bad byte, a repeated id and an empty root.
    void refused_import_changes_nothing_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not well-formed") << QByteArray("<s><animation id=\"0\"><data>A2</data></s>")
                                         << QStringLiteral("Error parsing XML file:");
        QTest::newRow("not a byte") << QByteArray("<s><animation id=\"0\"><data>A2 XY</data></animation></s>")
                                    << QStringLiteral("\"XY\" is not a hexadecimal byte");
        QTest::newRow("ids not 0 .. n-1") << QByteArray("<s><animation id=\"0\"><data/></animation>"
                                                        "<animation id=\"0\"><data/></animation></s>")
                                          << QStringLiteral("id 0 is already used");
        QTest::newRow("no animation") << QByteArray("<s/>") << QStringLiteral("holds no animation element");
    }

    // Each refused import must leave the rows, the decoding and the loaded monster as they were,
    // with exactly one error box.
    void refused_import_changes_nothing()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        auto editor = open_editor();
        editor->rows()[2]->text_edit()->setPlainText(QStringLiteral("a9")); // an unsaved edit stays too
        const QStringList rows = row_texts(*editor);
        const QString decoding = editor->decoding()->toPlainText();
        const QString path = file(QStringLiteral("bad.xml"));
        QVERIFY(write_file(path, xml));

        // The catcher starts after opening, so only the import's box is counted.
        MessageCatcher catcher;
        editor->import_xml(path);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskSeq - Error"));
        QVERIFY2(catcher.messages[0].text.contains(QStringLiteral("Cannot import bad.xml")), qPrintable(catcher.messages[0].text));
        // The box text is compared in HTML-escaped form, so a reason with quotes such as "XY" is
        // searched for as &quot;XY&quot;.
        QVERIFY2(catcher.messages[0].text.contains(reason.toHtmlEscaped()), qPrintable(catcher.messages[0].text));
        QCOMPARE(row_texts(*editor), rows);
        QCOMPARE(editor->decoding()->toPlainText(), decoding);
        // The monster still holds its four sequences, so nothing was partly applied.
        QCOMPARE(editor->brask_manager().enemy().seq_animation_data.seq_animation_data.size(), 4);
    }

    // A row that does not parse stops save, analyze and export alike. Each raises its own error
    // box, and none writes or changes anything.
    void row_that_is_not_hexadecimal_stops_save_analyze_and_export()
    {
        auto editor = open_editor();
        const QString decoding = editor->decoding()->toPlainText();
        // Row 2 holds id 1. "05 b8 2" ends in a lone digit, and the message names the id (1), not
        // the row position.
        editor->rows()[2]->text_edit()->setPlainText(QStringLiteral("05 b8 2"));
        MessageCatcher catcher;

        editor->save_file();
        editor->analyze();
        editor->export_xml(file(QStringLiteral("never.xml")));
        QCOMPARE(catcher.messages.size(), 3);
        for (const auto& message : catcher.messages) {
            QCOMPARE(message.title, QStringLiteral("BraskSeq - Error"));
            QVERIFY2(message.text.contains(QStringLiteral("Seq ID 1:")), qPrintable(message.text));
        }
        QCOMPARE(read_file(m_path), m_fixture.build());
        QCOMPARE(editor->decoding()->toPlainText(), decoding);
        // The refused export creates no file at all, not even an empty one.
        QVERIFY(!QFile::exists(file(QStringLiteral("never.xml"))));
        QCOMPARE(editor->brask_manager().enemy().seq_animation_data.seq_animation_data[2].data, hex("05 b8 2a 06 03 a2"));
    }

    // A save the writer refuses must leave both the file and the loaded monster untouched.
    void failed_save_keeps_the_monster_as_it_was()
    {
        auto editor = open_editor();
        // Past the 16-bit offsets of the section: the writer refuses.
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("00 ").repeated(0x10000));
        // Row 2 is also edited, so the test can see whether any row reached the model before the
        // failure.
        editor->rows()[2]->text_edit()->setPlainText(QStringLiteral("a2"));
        MessageCatcher catcher;
        editor->save_file();
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(read_file(m_path), m_fixture.build());
        // The model keeps its old bytes for row 2, so rows are committed only when the whole save
        // succeeds.
        QCOMPARE(editor->brask_manager().enemy().seq_animation_data.seq_animation_data[2].data, hex("05 b8 2a 06 03 a2"));
    }

    // A file that reads only after repair opens with one warning naming the file and the repair.
    void repaired_form_is_announced_on_opening()
    {
        MonsterFixture long_text = m_fixture;
        // One battle text of 120 bytes with no end within 100 bytes. Reading it needs the cut that
        // the warning announces.
        long_text.battle_texts = {QByteArray(120, '\x25')};
        const QString path = file(QStringLiteral("c0m015.dat"));
        QVERIFY(write_file(path, long_text.build()));
        MessageCatcher catcher;
        auto editor = open_editor(path);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Warning);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskSeq - Warning"));
        QVERIFY2(catcher.messages[0].text.contains(QStringLiteral(
                     "c0m015.dat:<br/>this file will be saved in a repaired form: battle text 0 has no end within "
                     "100 bytes and is cut there")),
                 qPrintable(catcher.messages[0].text));
        // The warning does not stop the opening: every sequence still gets a row.
        QCOMPARE(editor->rows().size(), m_fixture.sequences.size());
    }

    // A file that cannot be read must not replace the monster, the path, the label or the unsaved
    // rows.
    void failed_opening_keeps_the_previous_monster_and_file()
    {
        auto editor = open_editor();
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("a9"));
        const QString garbage = file(QStringLiteral("c0m099.dat"));
        // Four bytes that do not form a monster file, written under a monster-style name.
        QVERIFY(write_file(garbage, QByteArray("\x0b\x00\x00\x00", 4)));

        MessageCatcher catcher;
        testsupport::SaveAskerSpy asker;
        // Discard lets the open go ahead past the question, so the failure comes from reading the
        // garbage file.
        asker.answer = SaveChoice::Discard;
        editor->open_file(garbage);
        // The unsaved edit triggers exactly one save question before the read is tried.
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(catcher.messages.size(), 1);
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskSeq - Error"));
        QVERIFY(catcher.messages[0].text.contains(QStringLiteral("Cannot open c0m099.dat")));
        // The editor still points at the fixture file, so a later save goes there.
        QCOMPARE(editor->file_loaded(), m_path);
        QCOMPARE(editor->monster_label()->text(), QStringLiteral("Monster : Bomb, file: c0m012.dat"));
        QCOMPARE(row_texts(*editor)[1], QStringLiteral("a9"));
        QVERIFY(editor->button(QStringLiteral("save"))->isEnabled());

        // Saving now writes the rows into the file that was open, and nothing into the garbage one.
        editor->save_file();
        // The unsaved "a9" is saved into id 2's slot of the fixture file.
        MonsterFixture expected = m_fixture;
        expected.sequences[1].data = hex("a9");
        QCOMPARE(read_file(m_path), expected.build());
        QCOMPARE(read_file(garbage), QByteArray("\x0b\x00\x00\x00", 4));
    }

    // Reload rereads the open file after asking about unsaved edits, and Discard throws them away.
    void reload_drops_unsaved_edits()
    {
        auto editor = open_editor();
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("a9"));
        testsupport::SaveAskerSpy asker;
        asker.answer = SaveChoice::Discard;
        // With the Discard answer, row 1 returns to its bytes on disk and the document is clean
        // again.
        editor->findChild<QPushButton*>(QStringLiteral("reload"))->click();
        QCOMPARE(asker.questions.size(), 1);
        QCOMPARE(row_texts(*editor)[1], QStringLiteral("0a 1b a2"));
        QVERIFY(!editor->document().is_modified());
    }

    // The two ways of changing rows: typing into a row and importing XML.
    void edits_are_unsaved_until_saved_data()
    {
        QTest::addColumn<bool>("by_xml");
        QTest::newRow("row text") << false;
        QTest::newRow("xml import") << true;
    }

    // Export and analyze leave the document clean. A row edit or an import marks it modified until
    // save_document succeeds.
    void edits_are_unsaved_until_saved()
    {
        QFETCH(bool, by_xml);
        auto editor = open_editor();
        QCOMPARE(editor->document().file_path(), m_path);
        QVERIFY(!editor->document().is_modified());
        const QString xml = file(QStringLiteral("flag.xml"));
        // Neither export nor analyze counts as an edit.
        editor->export_xml(xml);
        editor->analyze();
        QVERIFY(!editor->document().is_modified());

        // The import brings back the same bytes that were just exported, yet it still marks the
        // document modified.
        if (by_xml)
            editor->import_xml(xml);
        else
            editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("a9"));
        QVERIFY(editor->document().is_modified());
        // save_document reports success and clears the modified flag.
        QVERIFY(editor->save_document());
        QVERIFY(!editor->document().is_modified());
    }

    // The answer and save_fails columns come from a shared helper.
    void opening_with_edits_asks_first_data()
    {
        testsupport::add_save_question_rows();
    }

    // Reopening with unsaved edits asks once. Every combination of answer and a failing save is
    // checked against the helper's expected outcome.
    void opening_with_edits_asks_first()
    {
        QFETCH(int, answer);
        QFETCH(bool, save_fails);
        // The outcome says whether the file was written and whether the reopen went ahead.
        const testsupport::SaveQuestionOutcome outcome = testsupport::save_question_outcome(answer, save_fails);
        auto editor = open_editor();
        // Past the 16-bit offsets of the section, the writer refuses.
        if (save_fails)
            editor->rows()[2]->text_edit()->setPlainText(QStringLiteral("00 ").repeated(0x10000));
        editor->rows()[1]->text_edit()->setPlainText(QStringLiteral("a9"));

        MessageCatcher catcher;
        testsupport::SaveAskerSpy asker;
        asker.answer = static_cast<SaveChoice>(answer);
        // The file reopened is the same path that holds the edits.
        editor->open_file(m_path);
        QVERIFY(testsupport::asked_once_to_save(asker, QStringLiteral("BraskSeq"), QStringLiteral("c0m012.dat")));
        QCOMPARE(catcher.messages.size(), save_fails ? 1 : 0);
        // Row 1 shows the original "0a 1b a2" only after a reopen without a write. Otherwise "a9"
        // remains, either unsaved in the editor or saved and read back.
        QCOMPARE(row_texts(*editor)[1], outcome.reopened && !outcome.written ? QStringLiteral("0a 1b a2") : QStringLiteral("a9"));
        // The file differs from the fixture exactly when the save went through.
        QCOMPARE(read_file(m_path) != m_fixture.build(), outcome.written);
        // The document stays modified exactly when the reopen was abandoned.
        QCOMPARE(editor->document().is_modified(), !outcome.reopened);
    }

    // Info works with no file loaded and shows one information box.
    void info_shows_the_ai_editors_about_box()
    {
        BraskSeqWidget editor;
        MessageCatcher catcher;
        editor.button(QStringLiteral("info"))->click();
        QCOMPARE(catcher.messages.size(), 1);
        // The about box is titled for BraskAI, not BraskSeq.
        QCOMPARE(catcher.messages[0].title, QStringLiteral("BraskAI - Info"));
        QCOMPARE(catcher.messages[0].icon, QMessageBox::Information);
    }
};

// QTEST_MAIN creates a full application object, which the widgets need.
QTEST_MAIN(BraskSeqWidgetTest)
#include "braskseqwidget_test.moc"

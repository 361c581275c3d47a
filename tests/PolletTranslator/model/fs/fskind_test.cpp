/*
 * Tests FieldFsKind and WorldFsKind, which open a .fs/.fi/.fl archive triple and show its texts as
 * views. They also save edits back into the triple and run CSV export and import through the
 * manager's ArchiveTool. Fixture archives are built in memory by field_archive and world_archive,
 * written with write_fs_fixture, and opened by open_kind with the built-in tool. read_triple and
 * changed_entries then inspect what a save left on disk. The tests cover view names and texts,
 * saving with a .bak copy of the old triple, how edited texts block the folder and CSV actions,
 * CSV import into the existing text objects, and opens that fail or are cancelled.
 */
#include "fs/fskind.h"

#include "atomicfile.h"
#include "builtinarchivetool.h"
#include "fsarchive.h"
#include "fsarchivefile.h"
#include "fsfixture.h"
#include "fstexttable.h"
#include "progressobserver.h"
#include "quillaneerrors.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace testsupport;

// Lets FsTriple be used as a QTest data column.
Q_DECLARE_METATYPE(FsTriple)

namespace {

// One GameData shared by the fixtures and by every opened kind.
GameData& store()
{
    static GameData data;
    return data;
}

QByteArray hex(const char* text)
{
    return store().translate_str_to_hex(QString::fromUtf8(text));
}

FsTriple field_archive()
{
    // A field without texts has an empty .msd: it gets no view.
    return fs_fixture_field_archive({{QStringLiteral("bccent12"), {hex("Hello there"), hex("Squall?")}},
                                     {QStringLiteral("bdempty1"), {}},
                                     {QStringLiteral("bggate_1"), {hex("Gate")}}});
}

// Sections 13 and 31 of the world archive, holding two texts and one.
FsTriple world_archive()
{
    return fs_fixture_world_archive({{13, {hex("Found a draw point"), hex("Save?")}}, {31, {hex("Balamb")}}});
}

// With suffix ".bak" this reads the backup triple that a save keeps beside the archive.
FsTriple read_triple(const QString& fs_path, const QString& suffix = QString())
{
    const FsTriplePaths paths = fs_triple_paths(fs_path);
    return {read_file(paths.fs + suffix), read_file(paths.fi + suffix), read_file(paths.fl + suffix)};
}

// A file name starting with "world" gets a WorldFsKind; any other name gets a FieldFsKind.
// progress may be null.
std::unique_ptr<FsKind> open_kind(const QString& fs_path, ProgressObserver* progress = nullptr)
{
    std::unique_ptr<FsKind> kind;
    if (QFileInfo(fs_path).fileName().startsWith(QLatin1String("world")))
        kind = std::make_unique<WorldFsKind>(store());
    else
        kind = std::make_unique<FieldFsKind>(store());
    // The built-in tool whatever the working folder holds.
    kind->manager().set_tool(std::make_unique<BuiltinArchiveTool>(store()));
    kind->set_progress(progress);
    kind->open({{fs_path}, QString()});
    return kind;
}

QStringList view_names(FsKind& kind)
{
    QStringList names;
    for (const TranslatorView& view : kind.views())
        names.append(view.name);
    return names;
}

QList<QStringList> view_texts(FsKind& kind)
{
    QList<QStringList> out;
    for (const TranslatorView& view : kind.views()) {
        QStringList texts;
        for (const FF8Text* text : view.texts)
            texts.append(text->get_str());
        out.append(texts);
    }
    return out;
}

// Paths of the top archive's entries whose stored bytes differ between two triples of the same layout.
QStringList changed_entries(const FsTriple& before, const FsTriple& after)
{
    // Entries are compared by index, so both triples must list the same entries in the same order.
    const FsArchive old_archive(before, QStringLiteral("before"));
    const FsArchive new_archive(after, QStringLiteral("after"));
    QStringList changed;
    for (int i = 0; i < old_archive.entries().size(); ++i)
        if (old_archive.stored_bytes(i) != new_archive.stored_bytes(i))
            changed.append(old_archive.entries()[i].path.section(QLatin1Char('\\'), -2));
    return changed;
}

// An outside program as far as the kind can tell: it only records what it was asked.
class OutsideTool : public ArchiveTool {
public:
    void unpack(const QString&, const QString&, bool, ProgressObserver*) override { calls.append("unpack"); }
    void pack(const QString&, const QString&, ProgressObserver*) override { calls.append("pack"); }
    void export_csv(const QString&, const QString&, ProgressObserver*) override { calls.append("export"); }
    void import_csv(const QString&, const QString&, ProgressObserver*) override { calls.append("import"); }
    QStringList calls;
};

// cancelled() is always true, so the first check made while reading stops the open.
struct StopAtOnce : ProgressObserver {
    void set_maximum(int) override {}
    void set_value(int, const QString&) override {}
    bool cancelled() const override { return true; }
};

} // namespace

class FsKindTest : public QObject {
    Q_OBJECT

private slots:
    void opening_shows_one_view_per_text_file_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<FsTriple>("triple");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QStringList>>("texts");
        // bdempty1 has no texts and therefore no view; field views are named after their .msd
        // file.
        QTest::newRow("field") << "field.fs" << field_archive() << QStringList{"bccent12.msd", "bggate_1.msd"}
                               << QList<QStringList>{{"Hello there", "Squall?"}, {"Gate"}};
        QTest::newRow("world") << "world.fs" << world_archive()
                               << QStringList{"wmsetus.obj: world map dialogs (section 13)",
                                              "wmsetus.obj: location names (section 31)"}
                               << QList<QStringList>{{"Found a draw point", "Save?"}, {"Balamb"}};
    }
    void opening_shows_one_view_per_text_file()
    {
        QFETCH(QString, file);
        QFETCH(FsTriple, triple);
        QTemporaryDir dir;
        const QString fs = dir.filePath(file);
        QVERIFY(write_fs_fixture(fs, triple));
        const auto kind = open_kind(fs);
        QFETCH(QStringList, names);
        QFETCH(QList<QStringList>, texts);
        QCOMPARE(view_names(*kind), names);
        QCOMPARE(view_texts(*kind), texts);
        // The last view's id is one less than the view count.
        QCOMPARE(kind->views().last().id, int(names.size()) - 1);
        QVERIFY(kind->warnings().isEmpty());
        // Nothing edited: saving builds the loader folder, as before.
        QVERIFY(kind->save_folder().has_value());
    }

    void saving_an_edit_replaces_the_triple_and_keeps_the_old_one_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<FsTriple>("triple");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("text");
        QTest::addColumn<QStringList>("changed");
        // The edited field's nested .fs and .fi; its .fl, the map list and the other fields keep their bytes.
        QTest::newRow("field") << "field.fs" << field_archive() << 1 << 0 << QStringList{"bg\\bggate_1.fs", "bg\\bggate_1.fi"};
        QTest::newRow("world") << "world.fs" << world_archive() << 1 << 0 << QStringList{"dat\\wmsetus.obj"};
    }
    void saving_an_edit_replaces_the_triple_and_keeps_the_old_one()
    {
        QFETCH(QString, file);
        QFETCH(FsTriple, triple);
        QFETCH(int, view);
        QFETCH(int, text);
        QFETCH(QStringList, changed);
        QTemporaryDir dir;
        const QString fs = dir.filePath(file);
        QVERIFY(write_fs_fixture(fs, triple));
        const auto kind = open_kind(fs);
        QList<QStringList> expected = view_texts(*kind);
        // Non-ASCII characters check that the text survives encoding, saving and rereading.
        kind->views()[view].texts[text]->set_str(QStringLiteral("Édité, n°2"));
        expected[view][text] = QStringLiteral("Édité, n°2");
        QCOMPARE(kind->edited_count(), 1);
        // While a text is edited there is no folder to save to.
        QVERIFY(!kind->save_folder().has_value());

        // An empty target saves into the opened archive itself, as the later reads of fs show.
        const TranslatorSaveReport report = kind->save(QString());
        QCOMPARE(report.name, file);
        QVERIFY2(report.lead.startsWith("1 text(s) in 1 file(s) saved"), qPrintable(report.lead));
        // The .bak files hold the triple exactly as it was before the save.
        QCOMPARE(read_triple(fs, QStringLiteral(".bak")), triple);
        QCOMPARE(changed_entries(triple, read_triple(fs)), changed);
        // A fresh open of the saved archive shows the edited text and every other text unchanged.
        QCOMPARE(view_texts(*open_kind(fs)), expected);
        // Saved: the next save builds the folder again.
        QCOMPARE(kind->edited_count(), 0);
        QVERIFY(kind->save_folder().has_value());
    }

    // With texts edited, the CSV buttons and the folder would work on the archive as saved, without them.
    void edited_texts_change_what_the_csv_and_folder_do()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("world.fs"));
        QVERIFY(write_fs_fixture(fs, world_archive()));
        const auto kind = open_kind(fs);
        FF8Text* edited = kind->views()[0].texts[1];
        edited->set_str(QStringLiteral("Sauver ?"));

        // Saving to a folder is refused while a text is edited, and the folder is not created.
        QVERIFY_THROWS_EXCEPTION(ValueError, kind->save(dir.filePath(QStringLiteral("direct"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("direct/world"))));
        const QString csv = dir.filePath(QStringLiteral("world.csv"));
        // The built-in tool exports the texts as edited: row 1 holds the new text, out of 3 texts
        // in all.
        QCOMPARE(kind->export_csv(csv).texts_written, 3);
        const QVector<FsTextRow> rows = FsTextTable::from_csv(read_file(csv));
        QCOMPARE(rows[1].text, QStringLiteral("Sauver ?"));
        // Importing is refused while a text is edited, and the archive on disk stays as written.
        QVERIFY_THROWS_EXCEPTION(ValueError, kind->import_csv(csv));
        QCOMPARE(read_triple(fs), world_archive());

        // An outside program exports the archive as it is on disk: refused while texts are edited.
        auto outside = std::make_unique<OutsideTool>();
        OutsideTool* tool = outside.get();
        kind->manager().set_tool(std::move(outside));
        QVERIFY_THROWS_EXCEPTION(ValueError, kind->export_csv(csv));
        // The refusal comes before the outside tool is called.
        QVERIFY(tool->calls.isEmpty());

        // Edited back to what the archive holds: nothing is edited any more.
        edited->set_str(QStringLiteral("Save?"));
        QCOMPARE(kind->edited_count(), 0);
        kind->export_csv(csv);
        QCOMPARE(tool->calls, QStringList{"export"});
    }

    void a_csv_import_shows_the_new_texts_in_the_same_objects()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        QVERIFY(write_fs_fixture(fs, field_archive()));
        const auto kind = open_kind(fs);
        FF8Text* second = kind->views()[0].texts[1];
        const QString csv = dir.filePath(QStringLiteral("in.csv"));
        // One CSV row: the .msd path, text index 1 and the new text.
        QVERIFY(write_file(csv, FsTextTable::to_csv({{fs_fixture_msd_path(QStringLiteral("bccent12")), 1, QStringLiteral("Squall !")}})));
        QCOMPARE(kind->import_csv(csv).message, QStringLiteral("Csv uploaded to the fs file ! (Thanks for your patience)"));
        // The view still holds the same FF8Text object, now carrying the imported string.
        QCOMPARE(kind->views()[0].texts[1], second);
        QCOMPARE(second->get_str(), QStringLiteral("Squall !"));
        // After the import the archive holds the new text, so nothing counts as edited.
        QCOMPARE(kind->edited_count(), 0);
        QVERIFY(kind->warnings().isEmpty());
    }

    void an_archive_the_builtin_tool_cannot_read_opens_without_views()
    {
        QTemporaryDir dir;
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        FsTriple broken = field_archive();
        // Cutting 10 bytes off the .fs leaves an archive the built-in tool cannot read. The open
        // still succeeds, with no views and one warning.
        broken.fs.chop(10);
        QVERIFY(write_fs_fixture(fs, broken));
        const auto kind = open_kind(fs);
        QVERIFY(kind->views().isEmpty());
        QCOMPARE(kind->warnings().size(), 1);
        QVERIFY2(kind->warnings()[0].startsWith("The texts of field.fs cannot be shown here ("), qPrintable(kind->warnings()[0]));
        // The folder save is still offered for an archive whose texts cannot be shown.
        QVERIFY(kind->save_folder().has_value());

        // Stopped from the busy dialog while reading: the open fails, as any failed open.
        QVERIFY(write_fs_fixture(fs, field_archive()));
        StopAtOnce stop;
        // A cancel during reading makes open throw CancelledError instead of opening without
        // views.
        QVERIFY_THROWS_EXCEPTION(CancelledError, open_kind(fs, &stop));
    }
};

QTEST_GUILESS_MAIN(FsKindTest)
#include "fskind_test.moc"

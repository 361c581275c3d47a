/*
 * Checks how the translator picks a kind from a file name, which monster files a selection keeps,
 * the kernel kind's views, JSON dump and compression, and the dialog-file kind's save, which
 * rewrites only edited texts. Kinds are created by translator_create_kind from a name alone and
 * then opened on a file built in a temporary folder. views() hands out pointers to the kind's own
 * texts, so edits and compress() show through views taken earlier.
 */
#include "exe/remasterdatkind.h"
#include "kernel/kernelkind.h"
#include "translatorkind.h"
#include "translatortestutil.h"

#include "quillaneerrors.h"

#include <QtTest>

using namespace kernelfixture;
using namespace translatortest;

class TranslatorKindTest : public QObject {
    Q_OBJECT

private slots:
    void kind_from_file_name_data();
    void kind_from_file_name();
    void monster_files_below_144_except_127();
    void kernel_views_dump_and_compress();
    void a_dialog_file_saves_only_its_edited_texts();
};

// Matching ignores letter case and accepts a language suffix; .msd names match both a field's
// dialog file and a loose executable text.
void TranslatorKindTest::kind_from_file_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("kernel") << "kernel.bin" << int(FileType::KERNEL);
    QTest::newRow("kernel in another language") << "kernel_fr.bin" << int(FileType::KERNEL);
    QTest::newRow("upper case") << "KERNEL.BIN" << int(FileType::KERNEL);
    QTest::newRow("not a bin") << "kernel.txt" << int(FileType::NONE);
    QTest::newRow("executable") << "FF8_EN.exe" << int(FileType::EXE);
    QTest::newRow("remastered card names") << "off_cards_names_fr.dat" << int(FileType::REMASTER_DAT);
    QTest::newRow("remastered card names, second layout") << "OFF_CARDS_NAMES2_EN.DAT" << int(FileType::REMASTER_DAT);
    QTest::newRow("a field's dialog file") << "bccent12.MSD" << int(FileType::MSD);
    QTest::newRow("a loose executable text") << "card_names.msd" << int(FileType::MSD);
    QTest::newRow("unknown") << "readme.md" << int(FileType::NONE);
}

void TranslatorKindTest::kind_from_file_name()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    const TranslatorKindEntry* entry = translator_kind_for_file(name);
    // A missing entry counts as NONE, and for such a name translator_create_kind must throw
    // LookupError.
    QCOMPARE(entry ? int(entry->file_type) : int(FileType::NONE), type);
    if (!entry)
        QVERIFY_THROWS_EXCEPTION(LookupError, translator_create_kind(game_data(), name));
}

// A selection keeps c0m files numbered below 144 except 127 and drops names without a number; one
// kept file gives its own name for display, several give c0mxx.dat.
void TranslatorKindTest::monster_files_below_144_except_127()
{
    TranslatorChosenFiles chosen =
        translator_choose_files({"/a/c0m127.dat", "/a/c0m144.dat", "/a/c0m010.dat", "/a/c0mxyz.dat"}, true);
    QCOMPARE(chosen.paths, QStringList{"/a/c0m010.dat"});
    QCOMPARE(chosen.display_name, QStringLiteral("c0m010.dat"));
    chosen = translator_choose_files({"/a/c0m001.dat", "/a/c0m143.dat"}, true);
    QCOMPARE(chosen.paths.size(), 2);
    QCOMPARE(chosen.display_name, QStringLiteral("c0mxx.dat"));
    chosen = translator_choose_files({"/b/kernel.bin"}, false);
    QCOMPARE(chosen.display_name, QStringLiteral("kernel.bin"));
    // Choices 0 and 3 are available, and there are eight choices in all.
    QVERIFY(translator_file_choice_available(0));
    QVERIFY(translator_file_choice_available(3));
    // Monster files are never read as card-name files, whatever the kinds' order.
    QVERIFY(!RemasterDatKind::matches("c0m012.dat"));
    QCOMPARE(translator_file_choices().size(), 8);
}

void TranslatorKindTest::kernel_views_dump_and_compress()
{
    QTemporaryDir dir;
    KernelLayout layout;
    // Two equal texts and one holding {in}, the form that compression writes for the pair "in".
    layout.texts[1] = {zt("line"), zt("line"), zt("{in}")};
    const QString path = put_file(dir, "kernel.bin", build_kernel(game_data(), layout).bytes);
    const std::unique_ptr<TranslatorKind> kind = translator_create_kind(game_data(), "kernel.bin");
    kind->open({{path}, QString()});

    const QList<TranslatorView> views = kind->views();
    QCOMPARE(views.size(), 25);
    QCOMPARE(views[0].id, 32);
    QCOMPARE(views[0].name, QStringLiteral("Battle command text"));
    QCOMPARE(views[0].texts.size(), 78);

    // The dump's sections follow the view order, widget_id being the view index and id the section
    // id, 33 for the second.
    const QJsonDocument dump = QJsonDocument::fromJson(translator_dump_json(*kind));
    QCOMPARE(dump["kind"].toString(), QStringLiteral("kernel"));
    QCOMPARE(dump["sections"][1]["widget_id"].toInt(), 1);
    QCOMPARE(dump["sections"][1]["id"].toInt(), 33);
    QCOMPARE(dump["sections"][0]["texts"][1].toString(), QStringLiteral("line"));

    // Compression follows each section's factor; uncompress undoes it.
    QVERIFY(kind->can_compress());
    kind->compress();
    // views was taken before compress, yet it sees the compressed string through the same text
    // objects.
    QCOMPARE(views[0].texts[0]->get_str(), QStringLiteral("l{in}e"));
    kind->uncompress();
    QCOMPARE(views[0].texts[0]->get_str(), QStringLiteral("line"));
    // Uncompress expands every {in}, including the one written into the data, so this text loses
    // its braces.
    QCOMPARE(views[0].texts[2]->get_str(), QStringLiteral("in"));
}

void TranslatorKindTest::a_dialog_file_saves_only_its_edited_texts()
{
    QTemporaryDir dir;
    // Two texts; the second holds bytes after its terminator, which a rewrite of the first keeps.
    const QByteArray first = zt("Hello");
    const QByteArray second = zt("Bye") + QByteArray("\xFF\xFF", 2);
    QByteArray bytes;
    // The table holds two little-endian 32-bit offsets: 8, just past the table, and 8 plus the
    // size of the first text.
    bytes.append(char(8)).append(3, '\0').append(char(8 + first.size())).append(3, '\0');
    bytes += first + second;
    const QString path = put_file(dir, "bccent12.msd", bytes);
    const std::unique_ptr<TranslatorKind> kind = translator_create_kind(game_data(), "bccent12.msd");
    kind->open({{path}, QString()});
    const QList<TranslatorView> views = kind->views();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0].name, QStringLiteral("bccent12.msd"));
    QCOMPARE(views[0].texts.size(), 2);
    QCOMPARE(views[0].texts[1]->get_str(), QStringLiteral("Bye"));

    // Nothing edited: the file as it was. One text edited: only its bytes change.
    kind->save(QString());
    QCOMPARE(testsupport::read_file(path), bytes);
    views[0].texts[0]->set_str(QStringLiteral("Welcome"));
    kind->save(QString());
    const QByteArray saved = testsupport::read_file(path);
    QVERIFY(saved.endsWith(second));
    // Between the 8-byte table and the untouched second text there is only the new first text.
    QCOMPARE(saved.mid(8, saved.size() - 8 - second.size()), zt("Welcome"));

    // A table pointing past the end is refused by name, and nothing is kept.
    const QString damaged = put_file(dir, "bdifrit1.msd", QByteArray("\x08\x00\x00\x00\xF0\x00\x00\x00", 8));
    const std::unique_ptr<TranslatorKind> other = translator_create_kind(game_data(), "bdifrit1.msd");
    QVERIFY_THROWS_EXCEPTION(ArchiveError, other->open({{damaged}, QString()}));
}

QTEST_GUILESS_MAIN(TranslatorKindTest)
#include "translatorkind_test.moc"

/*
 * Checks TranslatorReference, which pairs the texts of an open kind with those of a reference file
 * by view and text index and reports where the two differ. FixedKind builds views of chosen sizes
 * whose texts carry their prefix, view and index, so a matched text shows which side and entry it
 * came from. The other tests use real kernel files built in a temporary folder: a reference of
 * another kind is refused with a message naming both kinds, and a matching one is opened read
 * only, its file staying byte for byte the same through the open file's export, import and save.
 */
#include "kernel/kernelkind.h"
#include "quillaneerrors.h"
#include "translatorreference.h"
#include "translatortestutil.h"

#include <QtTest>
#include <vector>

using namespace kernelfixture;
using namespace translatortest;

namespace {

// A kind whose views hold texts "<prefix> <view> <text>", as many per view as asked.
class FixedKind : public TranslatorKind {
public:
    // One view per entry of counts, with counts[v] texts reading "prefix v t" and the view named
    // prefix then v; for example counts {3, 2} with prefix O gives views O0 and O1, the first text
    // of O1 being "O 1 0".
    FixedKind(const QList<int>& counts, const QString& prefix) : TranslatorKind(translatortest::game_data())
    {
        for (int v = 0; v < counts.size(); ++v) {
            m_texts.emplace_back();
            for (int t = 0; t < counts[v]; ++t)
                m_texts.back().push_back(std::make_unique<FF8Text>(game_data(), 0, zt(QStringLiteral("%1 %2 %3").arg(prefix).arg(v).arg(t)), t));
            m_names.append(QStringLiteral("%1%2").arg(prefix).arg(v));
        }
    }
    FileType file_type() const override { return FileType::KERNEL; }
    QString kind_name() const override { return QStringLiteral("fixed"); }
    // Nothing to read: the texts exist from construction.
    void open(const TranslatorOpenRequest&) override {}
    QList<TranslatorView> views() override
    {
        QList<TranslatorView> views;
        for (size_t v = 0; v < m_texts.size(); ++v) {
            TranslatorView view{int(v), m_names[v], SectionType::FF8_TEXT, {}};
            for (const auto& text : m_texts[v])
                view.texts.append(text.get());
            views.append(view);
        }
        return views;
    }
    // Throws if called, so any save of a reference makes the test fail.
    TranslatorSaveReport save(const QString&) override { throw std::logic_error("a reference is never saved"); }

private:
    std::vector<std::vector<std::unique_ptr<FF8Text>>> m_texts;
    QStringList m_names;
};

} // namespace

class TranslatorReferenceTest : public QObject {
    Q_OBJECT

private slots:
    void matches_by_index_data();
    void matches_by_index();
    void refuses_another_kind_data();
    void refuses_another_kind();
    void opens_a_reference_read_only();
};

void TranslatorReferenceTest::matches_by_index_data()
{
    QTest::addColumn<QList<int>>("open_counts");
    QTest::addColumn<QList<int>>("reference_counts");
    QTest::addColumn<int>("matched");
    QTest::addColumn<QStringList>("report");
    const QString lead = "The reference ref.bin differs from the open file; texts are matched where both have them:";
    // matched is the sum over shared views of the smaller text count, for example min(3, 2) +
    // min(2, 4) = 4 in the next row; report is the lead and one line per differing view, and is
    // empty when nothing differs.
    QTest::newRow("same views and counts") << QList<int>{3, 2} << QList<int>{3, 2} << 5 << QStringList{};
    QTest::newRow("text counts differ")
        << QList<int>{3, 2} << QList<int>{2, 4} << 4
        << QStringList{lead, "section 0 \"O0\": 3 texts, the reference 2", "section 1 \"O1\": 2 texts, the reference 4"};
    QTest::newRow("a view missing") << QList<int>{3, 1} << QList<int>{3} << 3
                                    << QStringList{lead, "section 1 \"O1\": not in the reference"};
    QTest::newRow("a view extra") << QList<int>{1} << QList<int>{1, 4} << 1
                                  << QStringList{lead, "section 1 \"R1\": only in the reference (4 texts)"};
    QTest::newRow("empty reference") << QList<int>{2} << QList<int>{} << 0
                                     << QStringList{lead, "section 0 \"O0\": not in the reference"};
    // Views with zero texts on both sides count as equal and add nothing to matched.
    QTest::newRow("empty views on both sides") << QList<int>{0, 2} << QList<int>{0, 2} << 2 << QStringList{};
}

void TranslatorReferenceTest::matches_by_index()
{
    QFETCH(QList<int>, open_counts);
    QFETCH(QList<int>, reference_counts);
    QFETCH(int, matched);
    QFETCH(QStringList, report);
    FixedKind open(open_counts, "O");
    // The reference receives the open side's views and the file name that the report's lead line
    // quotes.
    const TranslatorReference reference(std::make_unique<FixedKind>(reference_counts, "R"), open.views(), "ref.bin");
    QCOMPARE(reference.matched_count(), matched);
    QCOMPARE(reference.mismatch_report(), report.join('\n'));
    // mismatches has one entry per differing view, that is the report's lines minus the lead.
    QCOMPARE(reference.mismatches().size(), qMax(0, report.size() - 1));
    // Walks one view past the open side and up to 6 texts, beyond every count in the data, so
    // text() must return null wherever either side lacks the entry and the reference's text
    // otherwise.
    for (int v = 0; v < open_counts.size() + 1; ++v)
        for (int t = 0; t < 6; ++t) {
            const bool both = v < open_counts.size() && v < reference_counts.size() && t < open_counts[v] &&
                              t < reference_counts[v];
            const FF8Text* text = reference.text(v, t);
            QCOMPARE(text != nullptr, both);
            if (text)
                QCOMPARE(text->get_str(), QStringLiteral("R %1 %2").arg(v).arg(t));
        }
    // A negative view index also gives null.
    QVERIFY(!reference.text(-1, 0));

    // Many differences: the report names a few and counts the rest.
    FixedKind many(QList<int>(30, 1), "O");
    const TranslatorReference few(std::make_unique<FixedKind>(QList<int>{}, "R"), many.views(), "ref.bin");
    const QStringList lines = few.mismatch_report(5).split('\n');
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines.last(), QStringLiteral("... and 25 more differences"));
}

void TranslatorReferenceTest::refuses_another_kind_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("message");
    QTest::newRow("menu archive") << "mngrp.bin"
                                  << "the reference is a menu archive, the open file a kernel file";
    QTest::newRow("monster file") << "c0m012.dat"
                                  << "the reference is a monster file, the open file a kernel file";
    QTest::newRow("executable") << "FF8_EN.exe"
                                << "the reference is an executable, the open file a kernel file";
    QTest::newRow("no kind") << "notes.txt"
                             << "the reference \"notes.txt\" is not a file the translator knows; the open file is a kernel file";
}

void TranslatorReferenceTest::refuses_another_kind()
{
    QFETCH(QString, reference);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString kernel = put_file(dir, "kernel.bin", build_kernel(game_data()).bytes);
    // The reference file holds only "garbage", so the refusal depends on its name alone, and the
    // file is checked unchanged afterwards.
    const QString other = put_file(dir, reference, "garbage");
    KernelKind kind(game_data());
    kind.open({{kernel}, QString()});
    try {
        TranslatorReference::open(game_data(), kind, {{other}, QString()});
        QFAIL("the reference was opened");
    } catch (const ValueError& error) {
        QCOMPARE(error.message(), message);
    }
    QCOMPARE(testsupport::read_file(other), QByteArray("garbage"));
}

void TranslatorReferenceTest::opens_a_reference_read_only()
{
    QTemporaryDir dir;
    KernelLayout translated;
    translated.texts[1] = {zt("Attaque"), zt("Magie")};
    KernelLayout original;
    original.texts[1] = {zt("Attack"), zt("Magic")};
    // Both kernels share their layout and differ only in the texts of section 1, so every text
    // matches and the report stays empty.
    const QString kernel = put_file(dir, "kernel_fr.bin", build_kernel(game_data(), translated).bytes);
    const QByteArray original_bytes = build_kernel(game_data(), original).bytes;
    const QString reference_path = put_file(dir, "kernel_en.bin", original_bytes);
    KernelKind kind(game_data());
    kind.open({{kernel}, QString()});
    // open returns an owning pointer to the reference, named after its file.
    const auto reference = TranslatorReference::open(game_data(), kind, {{reference_path}, QString()});
    QCOMPARE(reference->name(), QStringLiteral("kernel_en.bin"));
    QCOMPARE(reference->text(0, 0)->get_str(), QStringLiteral("Attack"));
    QCOMPARE(reference->text(0, 1)->get_str(), QStringLiteral("Magic"));
    QVERIFY(reference->mismatch_report().isEmpty());
    int total = 0;
    for (const TranslatorView& view : kind.views())
        total += int(view.texts.size());
    QCOMPARE(reference->matched_count(), total);
    QCOMPARE(reference->kind().file_type(), FileType::KERNEL);

    // Exporting, importing and saving the open file leave the reference file as it was.
    const QString csv = dir.filePath("texts.csv");
    // The CSV gets a Reference column; importing it and saving write only to the open kernel.
    kind.export_csv(csv, {reference.get(), false});
    kind.import_csv(csv);
    kind.save(QString());
    QCOMPARE(testsupport::read_file(reference_path), original_bytes);
}

QTEST_GUILESS_MAIN(TranslatorReferenceTest)
#include "translatorreference_test.moc"

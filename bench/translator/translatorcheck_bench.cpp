// The translator's checks on a kernel file of 3 000 texts with a reference open: opening both files,
// matching the reference, and checking every text's control codes and line widths (what a filter
// change or the status line needs; goal for a filter result: under 50 ms).
// Run from the staged folder (build/bin): ../bench/translatorcheck_bench
#include "kernel/kernelkind.h"
#include "kernelfixture.h"
#include "tdwfixture.h"
#include "testsupport.h"
#include "translatorcheck.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Target text count for the kernel file. store() grows one section until the file holds exactly
// this many texts, and BM_CheckAllTexts expects one problem for every ten of them, 300 in all.
constexpr int NB_TEXTS = 3000;
constexpr int ENEMY_ATTACKS = 3; // 0-based entry of the description: one text per record

// A store whose kernel description has the enemy attacks grown until the file holds NB_TEXTS texts.
GameData& store()
{
    // This is static so the copied folder lasts as long as the store built from it. It is declared
    // first, so it is built before data and destroyed after it.
    static QTemporaryDir dir;
    // Built once, on the first call. The resource folder is copied into the temporary folder, the
    // copied kernel description is edited, and the kernel data is loaded from the copy, so the
    // files in the working directory are never changed.
    static GameData data = [] {
        // The path is relative to the current directory, so the benchmark must run from the staged
        // folder.
        const QDir source(QDir::current().absoluteFilePath(QStringLiteral("Quillane")));
        QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // Each file keeps its path below the source folder, placed under Quillane/ in the
            // temporary folder.
            const QString target = dir.filePath(QStringLiteral("Quillane/") + source.relativeFilePath(file));
            // QFile::copy does not create missing folders, so they are made first.
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(file, target))
                qFatal("cannot copy %s to %s", qPrintable(file), qPrintable(target));
        }
        const QString json_path = dir.filePath(QStringLiteral("Quillane/Resources/json/kernel_bin_data.json"));
        QJsonObject root = QJsonDocument::fromJson(testsupport::read_file(json_path)).object();
        QJsonArray sections = root.value(QStringLiteral("sections")).toArray();
        // Counts the texts the file holds now: each section adds its record count times its texts
        // per record.
        int total = 0;
        for (const QJsonValue& entry : sections)
            total += entry[QStringLiteral("number_sub_section")].toInt() *
                     entry[QStringLiteral("sub_section_nb_text_offset")].toInt();
        // Only the enemy attacks section takes the difference. It has one text per record, so
        // adding NB_TEXTS - total records brings the sum to NB_TEXTS. For example, with 2 000
        // texts now, that section gains 1 000 records.
        QJsonObject attacks = sections[ENEMY_ATTACKS].toObject();
        attacks[QStringLiteral("number_sub_section")] = attacks[QStringLiteral("number_sub_section")].toInt() + NB_TEXTS - total;
        // Qt JSON containers are values, so the edited copies must be stored back into sections
        // and root before the document is written.
        sections[ENEMY_ATTACKS] = attacks;
        root[QStringLiteral("sections")] = sections;
        QFile::remove(json_path);
        testsupport::write_file(json_path, QJsonDocument(root).toJson());
        // Loaded from the edited copy, so the kernel layout this store reads includes the grown
        // section.
        GameData game_data(dir.filePath(QStringLiteral("Quillane")));
        game_data.load_kernel_data();
        return game_data;
    }();
    return data;
}

// One kernel file is built from the grown layout and written under two names. The translation and
// the reference therefore start byte for byte the same, with the same views and texts.
struct BenchFiles {
    QTemporaryDir dir;
    // Default member initialisers run in declaration order, so dir already exists when these paths
    // are taken from it.
    QString kernel = dir.filePath(QStringLiteral("kernel_fr.bin"));
    QString reference = dir.filePath(QStringLiteral("kernel_en.bin"));
    BenchFiles()
    {
        const QByteArray bytes = kernelfixture::build_kernel(store()).bytes;
        testsupport::write_file(kernel, bytes);
        testsupport::write_file(reference, bytes);
    }
};

// The files are written once, on first use, and every benchmark shares them.
BenchFiles& files()
{
    static BenchFiles bench_files;
    return bench_files;
}

// Texts as a game holds them: names, colours, variables, line breaks; every tenth translation has lost
// a code or grown too wide.
void fill(TranslatorKind& kind, bool translated)
{
    // k counts texts across all views in turn, so the faults fall on every tenth text of the whole
    // file.
    int k = 0;
    for (const TranslatorView& view : kind.views())
        for (FF8Text* text : view.texts) {
            // The source and the translation carry the same codes: a name, a colour pair, a
            // variable and a line break. The %1 keeps every text distinct.
            QString str = translated ? QStringLiteral("{Squall} lance {Red}Brasier{White} sur\\n{Var00} ennemis %1").arg(k)
                                     : QStringLiteral("{Squall} casts {Red}Firaga{White} on\\n{Var00} foes %1").arg(k);
            // Only translations get faults. When k is a multiple of 20, all codes and the line
            // break are dropped; the other multiples of 10 get 60 W added to widen the line. Out
            // of 3 000 texts, that is 150 of each kind.
            if (translated && k % 10 == 0)
                str = k % 20 == 0 ? QStringLiteral("Squall lance Brasier %1").arg(k) : str + QString(60, QLatin1Char('W'));
            text->set_str(str);
            ++k;
        }
}

// State shared by the check benchmarks: the translation with its faults, its reference filled
// without faults and built over the translation's views, and a width checker whose font table
// comes from the fixture.
struct Opened {
    KernelKind kind{store()};
    std::unique_ptr<TranslatorReference> reference;
    TranslatorWidthCheck widths{store(), FontWidthTable::from_bytes(tdwfixture::build_tdw())};
    Opened()
    {
        // Each file is opened and then filled, so both hold the game-like texts before the
        // reference is built over kind's views.
        kind.open({{files().kernel}, QString()});
        fill(kind, true);
        auto reference_kind = std::make_unique<KernelKind>(store());
        reference_kind->open({{files().reference}, QString()});
        fill(*reference_kind, false);
        // The reference takes ownership of the reference file's kind.
        reference = std::make_unique<TranslatorReference>(std::move(reference_kind), kind.views(), QStringLiteral("kernel_en.bin"));
    }
};

// Built on the first call. Every benchmark that uses it makes that call before its timed loop.
Opened& opened()
{
    static Opened state;
    return state;
}

// Both files opened with their views, and the reference matched.
void BM_OpenWithReference(benchmark::State& state)
{
    // Each iteration times the whole open: the kernel file, then TranslatorReference::open reading
    // the reference and matching it. No texts are filled here.
    for (auto _ : state) {
        KernelKind kind(store());
        kind.open({{files().kernel}, QString()});
        const auto reference = TranslatorReference::open(store(), kind, {{files().reference}, QString()});
        benchmark::DoNotOptimize(reference->matched_count());
    }
    state.counters["texts"] = NB_TEXTS;
}
BENCHMARK(BM_OpenWithReference)->Unit(benchmark::kMillisecond);

void BM_MatchReference(benchmark::State& state)
{
    // Copied once, outside the timed loop, so every iteration matches against the same views.
    const QList<TranslatorView> views = opened().kind.views();
    for (auto _ : state) {
        auto reference_kind = std::make_unique<KernelKind>(store());
        // Only the reading of the reference file is paused. Building the kind and the matching
        // done in the constructor are both timed.
        state.PauseTiming();
        reference_kind->open({{files().reference}, QString()});
        state.ResumeTiming();
        const TranslatorReference reference(std::move(reference_kind), views, QStringLiteral("kernel_en.bin"));
        benchmark::DoNotOptimize(reference.matched_count());
    }
}
BENCHMARK(BM_MatchReference)->Unit(benchmark::kMillisecond);

// Codes and widths of every text: what the filters and the status line count.
void BM_CheckAllTexts(benchmark::State& state)
{
    const QList<TranslatorView> views = opened().kind.views();
    qsizetype problems = 0;
    for (auto _ : state) {
        // A full pass with both the reference and the width checks. The size of the last result is
        // kept for the check after the loop.
        problems = translator_check_views(views, opened().reference.get(), opened().widths).size();
        benchmark::DoNotOptimize(problems);
    }
    // The fill makes every tenth text faulty, 300 of 3 000. Any other count marks the run as
    // failed instead of reporting its time.
    if (problems != NB_TEXTS / 10)
        state.SkipWithError("unexpected number of problems");
    state.counters["problems"] = double(problems);
}
BENCHMARK(BM_CheckAllTexts)->Unit(benchmark::kMillisecond);

void BM_CompareCodesAllTexts(benchmark::State& state)
{
    const QList<TranslatorView> views = opened().kind.views();
    // Times the code comparison alone. Each text is compared with the reference text at the same
    // view and text index, and the texts whose codes differ are summed.
    for (auto _ : state) {
        int differing = 0;
        for (qsizetype v = 0; v < views.size(); ++v)
            for (qsizetype t = 0; t < views[v].texts.size(); ++t)
                differing += translator_compare_codes(*views[v].texts[t], *opened().reference->text(int(v), int(t))).differs();
        benchmark::DoNotOptimize(differing);
    }
}
BENCHMARK(BM_CompareCodesAllTexts)->Unit(benchmark::kMillisecond);

void BM_WidthAllTexts(benchmark::State& state)
{
    const QList<TranslatorView> views = opened().kind.views();
    // Times the width check alone, over every text of every view, with no reference involved.
    for (auto _ : state) {
        int too_wide = 0;
        for (const TranslatorView& view : views)
            for (const FF8Text* text : view.texts)
                too_wide += opened().widths.check(*text).too_wide();
        benchmark::DoNotOptimize(too_wide);
    }
}
BENCHMARK(BM_WidthAllTexts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A core application is enough, since nothing in this file opens a window.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The translator's speed goals on a kernel file of 3 000 texts: opening it and building its views
// (goal: under 1 s, with a reference too), importing a CSV that changes every text (goal: under
// 0.5 s), and with a reference open, a search or a filter change showing its result (goal: under 50 ms).
// Run from the staged folder (build/bin): QT_QPA_PLATFORM=offscreen ../bench/translator_bench
#include "kernel/kernelkind.h"
#include "kernelfixture.h"
#include "pollettranslator.h"
#include "testsupport.h"
#include "translatorcsv.h"
#include "translatorsearch.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int NB_TEXTS = 3000;
constexpr int ENEMY_ATTACKS = 3; // 0-based entry of the description: one text per record

// A copy of the Quillane folder whose kernel description has the enemy attacks grown until the file
// holds NB_TEXTS texts, so that the window (which builds its own store) reads the same description.
const QString& quillane_folder()
{
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QDir source(QDir::current().absoluteFilePath(QStringLiteral("Quillane")));
        QDirIterator it(source.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = dir.filePath(QStringLiteral("Quillane/") + source.relativeFilePath(file));
            QDir().mkpath(QFileInfo(target).path());
            if (!QFile::copy(file, target))
                qFatal("cannot copy %s to %s", qPrintable(file), qPrintable(target));
        }
        const QString json_path = dir.filePath(QStringLiteral("Quillane/Resources/json/kernel_bin_data.json"));
        QJsonObject root = QJsonDocument::fromJson(testsupport::read_file(json_path)).object();
        QJsonArray sections = root.value(QStringLiteral("sections")).toArray();
        if (sections.size() <= ENEMY_ATTACKS)
            qFatal("no kernel description in %s", qPrintable(json_path));
        int total = 0;
        for (const QJsonValue& entry : sections)
            total += entry[QStringLiteral("number_sub_section")].toInt() *
                     entry[QStringLiteral("sub_section_nb_text_offset")].toInt();
        QJsonObject attacks = sections[ENEMY_ATTACKS].toObject();
        attacks[QStringLiteral("number_sub_section")] =
            attacks[QStringLiteral("number_sub_section")].toInt() + NB_TEXTS - total;
        sections[ENEMY_ATTACKS] = attacks;
        root[QStringLiteral("sections")] = sections;
        QFile::remove(json_path);
        testsupport::write_file(json_path, QJsonDocument(root).toJson());
        return dir.filePath(QStringLiteral("Quillane"));
    }();
    return folder;
}

GameData& store()
{
    static GameData data = [] {
        GameData game_data(quillane_folder());
        game_data.load_kernel_data();
        return game_data;
    }();
    return data;
}

struct BenchFiles {
    QTemporaryDir dir;
    QString kernel;
    QString reference; // the same file with the enemy attacks' texts other: a filter shows a part
    QString csv_a;
    QString csv_b;
    BenchFiles()
    {
        kernel = dir.filePath(QStringLiteral("kernel.bin"));
        testsupport::write_file(kernel, kernelfixture::build_kernel(store()).bytes);
        KernelKind kind(store());
        kind.open({{kernel}, QString()});
        const QList<TranslatorView> views = kind.views();
        kernelfixture::KernelLayout other;
        for (const TranslatorView& view : views)
            if (!view.texts.isEmpty() && view.texts[0]->get_str() == kernelfixture::generated_text(ENEMY_ATTACKS + 1, 0))
                for (qsizetype t = 0; t < view.texts.size(); ++t)
                    other.texts[ENEMY_ATTACKS + 1].append(
                        kernelfixture::stored_text(store(), t % 2 ? QStringLiteral("Attaque %1").arg(t)
                                                                  : kernelfixture::generated_text(ENEMY_ATTACKS + 1, int(t))));
        if (other.texts.isEmpty())
            qFatal("no enemy attack texts in the bench kernel");
        reference = dir.filePath(QStringLiteral("kernel_en.bin"));
        testsupport::write_file(reference, kernelfixture::build_kernel(store(), other).bytes);
        // Two CSVs that each change every text, so that every import changes them all.
        for (QString* path : {&csv_a, &csv_b}) {
            const QString suffix = path == &csv_a ? QStringLiteral(" translated") : QStringLiteral(" traduit");
            QList<QStringList> rows{translatorcsv::HEADER};
            for (qsizetype v = 0; v < views.size(); ++v)
                for (qsizetype t = 0; t < views[v].texts.size(); ++t)
                    rows.append({views[v].name, QString::number(v), QString::number(t), views[v].texts[t]->get_str() + suffix});
            *path = dir.filePath(path == &csv_a ? QStringLiteral("a.csv") : QStringLiteral("b.csv"));
            testsupport::write_file(*path, translatorcsv::write_rows(rows, QStringLiteral("|")));
        }
    }
};

BenchFiles& files()
{
    static BenchFiles bench_files;
    return bench_files;
}

// The window with its file dialogs answered.
class BenchTranslator : public PolletTranslator {
public:
    BenchTranslator() : PolletTranslator(QStringLiteral("Resources"), quillane_folder()) {}
    QString answer;

protected:
    QStringList ask_open_files(const QString& caption, const QString&, bool) override
    {
        return {caption == QStringLiteral("Find reference file") ? files().reference : answer};
    }
    void show_message(QMessageBox::Icon icon, const QString& title, const QString& text) override
    {
        // An import's answer ("3000 texts changed") is expected; a warning or an error is not.
        if (icon != QMessageBox::Information)
            qFatal("unexpected box %s: %s", qPrintable(title), qPrintable(text));
    }
};

void BM_KernelModelOpen(benchmark::State& state)
{
    for (auto _ : state) {
        KernelKind kind(store());
        kind.open({{files().kernel}, QString()});
        benchmark::DoNotOptimize(kind.views().size());
    }
    state.counters["texts"] = NB_TEXTS;
}
BENCHMARK(BM_KernelModelOpen)->Unit(benchmark::kMillisecond);

// The open button: the model, then one row per text, laid out in the shown window.
void BM_WindowOpenWithViews(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = files().kernel;
    for (auto _ : state) {
        window.open_file();
        QApplication::processEvents();
    }
    state.counters["rows"] = NB_TEXTS;
}
BENCHMARK(BM_WindowOpenWithViews)->Unit(benchmark::kMillisecond);

void BM_CsvImportModel(benchmark::State& state)
{
    KernelKind kind(store());
    kind.open({{files().kernel}, QString()});
    bool flip = false;
    for (auto _ : state) {
        const int changed = kind.import_csv(flip ? files().csv_b : files().csv_a).texts_changed;
        flip = !flip;
        if (changed != NB_TEXTS)
            state.SkipWithError("the import did not change every text");
    }
}
BENCHMARK(BM_CsvImportModel)->Unit(benchmark::kMillisecond);

// The CSV button: the model import, then every row editor refreshed.
void BM_WindowCsvImport(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = files().kernel;
    window.open_file();
    bool flip = false;
    for (auto _ : state) {
        window.answer = flip ? files().csv_b : files().csv_a;
        flip = !flip;
        window.load_csv();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowCsvImport)->Unit(benchmark::kMillisecond);

// The open button, then the same file again as the reference: both files with their views.
void BM_WindowOpenWithReference(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = files().kernel;
    for (auto _ : state) {
        window.open_file();
        window.open_reference();
        QApplication::processEvents();
    }
    state.counters["rows"] = NB_TEXTS;
}
BENCHMARK(BM_WindowOpenWithReference)->Unit(benchmark::kMillisecond);

// The model's search over the texts and their references, for a word in every text.
void BM_SearchModel(benchmark::State& state)
{
    KernelKind kind(store());
    kind.open({{files().kernel}, QString()});
    TranslatorSearch search;
    search.set_views(kind.views());
    QList<QStringList> references;
    for (const TranslatorView& view : kind.views()) {
        QStringList texts;
        for (const FF8Text* text : view.texts)
            texts.append(text->get_str());
        references.append(texts);
    }
    search.set_references(references);
    const TranslatorSearchQuery query{QStringLiteral("t1"), TranslatorSearchQuery::Mode::WholeWord, false,
                                      TranslatorSearchQuery::Scope::Both};
    for (auto _ : state)
        benchmark::DoNotOptimize(search.find(query).matches.size());
}
BENCHMARK(BM_SearchModel)->Unit(benchmark::kMillisecond);

// Typing a word in the find bar: every match found, the first one made, highlighted and scrolled to.
void BM_WindowSearch(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = files().kernel;
    window.open_file();
    window.open_reference();
    window.show_find_bar();
    auto* find = window.findChild<QLineEdit*>(QStringLiteral("find_text"));
    bool flip = false;
    for (auto _ : state) {
        // Two words, so that each round searches anew.
        find->setText(flip ? QStringLiteral("T1") : QStringLiteral("S4"));
        flip = !flip;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowSearch)->Unit(benchmark::kMillisecond);

// A filter change with a reference open: every row of 3 000 tested, the view rebuilt and laid out.
void BM_WindowFilterChange(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = files().kernel;
    window.open_file();
    window.open_reference();
    bool flip = false;
    for (auto _ : state) {
        window.set_filter(flip ? TranslatorFilter::All : TranslatorFilter::Untranslated);
        flip = !flip;
        QApplication::processEvents();
    }
}
BENCHMARK(BM_WindowFilterChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

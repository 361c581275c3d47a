// A synthetic menu archive of the game's size (118 sections, about 3 MB): loading and saving it
// (goal: under 50 ms), and opening it in the translator window with all its views (goal: under 1 s).
// Run from the staged folder (build/bin): QT_QPA_PLATFORM=offscreen ../bench/mngrp_bench
#include "gamedata.h"
#include "mngrpfixture.h"
#include "mngrpmanager.h"
#include "pollettranslator.h"
#include "testsupport.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct BenchData {
    GameData game_data;
    testsupport::mngrp::Archive archive;
    QTemporaryDir dir;
    QString mngrp_path;
    QString mngrphd_path;

    BenchData()
    {
        game_data.load_mngrp_data();
        // 53 raw sections of 56 KiB and about 20 texts per text section: close to the game's 3 MB.
        archive = testsupport::mngrp::standard_archive(game_data, 56 * 1024, 20);
        mngrp_path = dir.filePath(QStringLiteral("mngrp.bin"));
        mngrphd_path = dir.filePath(QStringLiteral("mngrphd.bin"));
        testsupport::write_file(mngrp_path, archive.mngrp);
        testsupport::write_file(mngrphd_path, archive.mngrphd);
    }
};

BenchData& bench_data()
{
    static BenchData data;
    return data;
}

void BM_MngrpLoad(benchmark::State& state)
{
    BenchData& data = bench_data();
    for (auto _ : state) {
        MngrpManager manager(data.game_data);
        manager.load_data(data.archive.mngrphd, data.archive.mngrp);
        benchmark::DoNotOptimize(manager.mngrp());
    }
    state.counters["bytes"] = double(data.archive.mngrp.size());
}
BENCHMARK(BM_MngrpLoad)->Unit(benchmark::kMillisecond);

void BM_MngrpLoadAndSave(benchmark::State& state)
{
    BenchData& data = bench_data();
    for (auto _ : state) {
        MngrpManager manager(data.game_data);
        manager.load_data(data.archive.mngrphd, data.archive.mngrp);
        const MngrpManager::Files files = manager.build_files();
        benchmark::DoNotOptimize(files.mngrp.data());
    }
}
BENCHMARK(BM_MngrpLoadAndSave)->Unit(benchmark::kMillisecond);

// The window with the archive and then its header chosen in the two file dialogs.
class BenchTranslator : public PolletTranslator {
public:
    QStringList answers;

protected:
    QStringList ask_open_files(const QString&, const QString&, bool) override
    {
        return {answers.isEmpty() ? QString() : answers.takeFirst()};
    }
    void show_message(QMessageBox::Icon, const QString& title, const QString& text) override
    {
        qFatal("unexpected box %s: %s", qPrintable(title), qPrintable(text));
    }
};

// The open button: the model, then every view in the four tabs, laid out in the shown window.
void BM_WindowOpenWithViews(benchmark::State& state)
{
    BenchData& data = bench_data();
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    for (auto _ : state) {
        window.answers = {data.mngrp_path, data.mngrphd_path};
        window.open_file();
        QApplication::processEvents();
        if (window.section_widget_list().isEmpty())
            state.SkipWithError("the archive was not opened");
    }
    state.counters["views"] = double(window.section_widget_list().size());
}
BENCHMARK(BM_WindowOpenWithViews)->Unit(benchmark::kMillisecond);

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

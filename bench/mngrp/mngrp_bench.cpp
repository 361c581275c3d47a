// Loading and saving a synthetic menu archive of the game's size (118 sections, about 3 MB).
// Run from the staged folder (build/bin): ../bench/mngrp_bench
#include "gamedata.h"
#include "mngrpfixture.h"
#include "mngrpmanager.h"

#include <benchmark/benchmark.h>

namespace {

struct BenchData {
    GameData game_data;
    testsupport::mngrp::Archive archive;

    BenchData()
    {
        game_data.load_mngrp_data();
        // 53 raw sections of 56 KiB and about 20 texts per text section: close to the game's 3 MB.
        archive = testsupport::mngrp::standard_archive(game_data, 56 * 1024, 20);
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

} // namespace

BENCHMARK_MAIN();

// Load, analyse and rebuild of a synthetic 300 KB monster file whose five AI sections hold about
// 2 KB of code each. Run from the staged folder (build/bin): ../bench/monster_bench
#include "gamedata.h"
#include "monsteranalyser.h"
#include "monsterbenchdata.h"
#include "monsterfixture.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using monsterbench::store;

namespace {

QByteArray monster_file()
{
    testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(store().translate_str_to_hex("Bench"));
    // Seeds 100 to 104 with no command minimum, only 2048 bytes each, so all five sections are at
    // least 2 KB.
    for (int j = 0; j < 5; ++j)
        fixture.ai_blocks[j] = testsupport::padded_block(monsterbench::ai_code(100 + j, 0, 2048));
    fixture.skeleton = QByteArray(4000, '\x11');
    fixture.model_geometry = QByteArray(120000, '\x22');
    fixture.model_animation = QByteArray(60000, '\x33');
    fixture.sound = QByteArray(20000, '\x44');
    // 307200 - 4000 - 120000 - 60000 - 20000 - 12000 = 91200 bytes of texture.
    fixture.texture = QByteArray(300 * 1024 - 4000 - 120000 - 60000 - 20000 - 12000, '\x55');
    return fixture.build();
}

void BM_LoadAnalyseBuild(benchmark::State& state)
{
    const QByteArray bytes = monster_file();
    GameData& game_data = store();
    // One analyser is reused, and each iteration reloads the same bytes before analysing and
    // rebuilding.
    MonsterAnalyser monster(game_data);
    for (auto _ : state) {
        monster.load_bytes(bytes, QStringLiteral("c0m001.dat"));
        monster.analyse_loaded_data(game_data);
        const QByteArray out = monster.build_file_bytes(game_data);
        benchmark::DoNotOptimize(out.constData());
        // A rebuilt file of another size marks the run as an error.
        if (out.size() != bytes.size())
            state.SkipWithError("the rebuilt file differs in size");
    }
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadAnalyseBuild)->Unit(benchmark::kMillisecond);

// The same through files: read, analyse, write atomically.
void BM_LoadAnalyseWriteFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("c0m001.dat"));
    const QString out = dir.filePath(QStringLiteral("out.dat"));
    {
        QFile file(in);
        file.open(QIODevice::WriteOnly);
        file.write(monster_file());
    }
    GameData& game_data = store();
    MonsterAnalyser monster(game_data);
    // Every iteration reads c0m001.dat and writes out.dat; the output is not compared here.
    for (auto _ : state) {
        monster.load_file_data(in, game_data);
        monster.analyse_loaded_data(game_data);
        monster.write_data_to_file(game_data, out);
    }
}
BENCHMARK(BM_LoadAnalyseWriteFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

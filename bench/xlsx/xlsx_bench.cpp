// The spreadsheet tool's batch runs over 143 synthetic monster files of about 200 KB, each with
// five AI sections of about 40 commands: the export with the AI block, and the write-back of the
// same workbook. Run from the staged folder (build/bin): ../bench/xlsx_bench
#include "braskxlsxmanager.h"
#include "monsterbenchdata.h"
#include "monsterfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Holds the fixture files and the workbook path, all inside one temporary folder owned by this
// struct.
struct BenchFiles {
    QTemporaryDir dir;
    QStringList paths;
    QString workbook;
};

// One manager, built over the Quillane folder of the working directory, is shared by both
// benchmarks.
BraskXlsxManager& manager()
{
    static BraskXlsxManager instance(QStringLiteral("Quillane"));
    return instance;
}

BenchFiles& files()
{
    // Built once, on the first call, and then reused by both benchmarks.
    static BenchFiles* bench = [] {
        auto* out = new BenchFiles;
        GameData& game_data = manager().game_data();
        // Each index gives a different name, renzokuken values, card and AI code. The filler parts
        // add 80 000 + 40 000 + 80 000 bytes, which brings each file near 200 KB.
        for (int index = 1; index <= 143; ++index) {
            testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(
                game_data.translate_str_to_hex(QStringLiteral("Monster %1").arg(index)));
            for (int i = 0; i < 8; ++i)
                fixture.record.renzokuken[i] = static_cast<uint16_t>((index + i) % 300);
            fixture.record.card = {static_cast<uint8_t>(index % 110), 1, 2};
            for (int j = 0; j < 5; ++j)
                fixture.ai_blocks[j] = testsupport::padded_block(monsterbench::ai_code(1000 * index + j, 40));
            fixture.model_geometry = QByteArray(80000, '\x22');
            fixture.model_animation = QByteArray(40000, '\x33');
            fixture.texture = QByteArray(80000, '\x55');
            const QString path = QDir(out->dir.path()).filePath(QStringLiteral("c0m%1.dat").arg(index, 3, 10, QLatin1Char('0')));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(fixture.build()) < 0)
                qFatal("cannot write %s", qPrintable(path));
            out->paths << path;
        }
        // Only the path is set here; the export benchmark creates the workbook.
        out->workbook = QDir(out->dir.path()).filePath(QStringLiteral("monsters.xlsx"));
        return out;
    }();
    return *bench;
}

void BM_ExportWithAi(benchmark::State& state)
{
    BenchFiles& bench = files();
    for (auto _ : state) {
        manager().create_file(bench.workbook);
        manager().dat_to_xlsx(bench.paths, true);
    }
    // The size of the workbook from the last iteration, in megabytes.
    state.counters["workbook_MB"] = QFileInfo(bench.workbook).size() / 1e6;
}
// Limited to three iterations, since each one exports all 143 files.
BENCHMARK(BM_ExportWithAi)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportBack(benchmark::State& state)
{
    BenchFiles& bench = files();
    // When run alone, this benchmark first writes the same workbook the export would have written.
    if (!QFile::exists(bench.workbook)) {
        manager().create_file(bench.workbook);
        manager().dat_to_xlsx(bench.paths, true);
    }
    for (auto _ : state) {
        manager().load_file(bench.workbook);
        manager().xlsx_to_dat(bench.paths, -1);
    }
}
BENCHMARK(BM_ImportBack)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

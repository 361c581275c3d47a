// Codec throughput on 1 MiB of game-like text: letters, packed pairs, names, colours, variables, line breaks.
// Run from the staged folder (build/bin) so the glyph table resolves: ../bench/codec_bench
#include "gamedata.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

const GameData& store()
{
    static const GameData data;
    return data;
}

// Words of letters with spaces, packed pairs, a name, a colour and a line break now and then.
QByteArray game_text(qsizetype size)
{
    QRandomGenerator random(8);
    QByteArray out;
    out.reserve(size + 16);
    while (out.size() < size) {
        const int roll = random.bounded(100);
        if (roll < 70) {
            for (int i = 0, n = 2 + random.bounded(7); i < n; ++i)
                out.append(static_cast<char>(0x45 + random.bounded(52))); // A..Z a..z
            out.append('\x20');
        } else if (roll < 85) {
            out.append(static_cast<char>(0xE8 + random.bounded(24))); // packed pairs
        } else if (roll < 90) {
            out.append('\x03').append(static_cast<char>(0x30 + random.bounded(11)));
        } else if (roll < 94) {
            out.append('\x06').append(static_cast<char>(0x20 + random.bounded(16)));
        } else if (roll < 97) {
            out.append('\x02');
        } else {
            out.append('\x04').append(static_cast<char>(0x20 + random.bounded(8)));
        }
    }
    return out;
}

void BM_decode(benchmark::State& state)
{
    const QByteArray bytes = game_text(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(store().translate_hex_to_str(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_encode(benchmark::State& state)
{
    const QByteArray bytes = game_text(1 << 20);
    const QString text = store().translate_hex_to_str(bytes);
    for (auto _ : state)
        benchmark::DoNotOptimize(store().translate_str_to_hex(text));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_encode)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Decoding, rendering and compiling one AI section of n commands: each step should grow linearly
// with n, since every command shares the store's opcode lookup table.
// Run from the staged folder (build/bin) so the resources resolve: ../bench/commandanalyser_bench
#include "command.h"
#include "commandrichtext.h"
#include "gamedata.h"

#include <benchmark/benchmark.h>

namespace {

const GameData& store()
{
    static const GameData data = [] {
        GameData loaded;
        loaded.load_ai_reference_data();
        return loaded;
    }();
    return data;
}

struct Sample {
    int op;
    QList<int> bytes;
    QStringList texts;
};

// A mix like a monster's turn section: tests, targets, ability uses, variables, jumps.
const QList<Sample>& samples()
{
    static const QList<Sample> list{
        {2, {10, 3, 0, 2, 0, 12, 0}, {"10", "LAST COMMAND TYPE", "==", "Magic", "0", "12", "0"}},
        {2, {10, 4, 0, 1, 0, 8, 0}, {"10", "LAST ATTACK ID", "==", "Fire", "0", "8", "0"}},
        {4, {203}, {"LAST ATTACKER"}},
        {3, {1}, {"Fire"}},
        {14, {220, 1}, {"varA", "1"}},
        {2, {220, 200, 0, 1, 0, 6, 0}, {"220", "SELF", "==", "1", "0", "6", "0"}},
        {30, {2}, {"Fire"}},
        {35, {3, 0}, {"3", "0"}},
        {40, {2, 7}, {"Magic", "70"}},
        {0, {}, {}},
    };
    return list;
}

// Decodes n commands in turn and draws each with render(command).
template <class Render>
void decode_and_render(benchmark::State& state, const Render& render)
{
    const GameData& data = store();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CurrentIfType context = CurrentIfType::NONE;
        qsizetype length = 0;
        for (int i = 0; i < n; ++i) {
            const Sample& sample = samples()[i % samples().size()];
            CommandAnalyser command(sample.op, sample.bytes, data, {}, {}, i, context);
            context = command.get_current_if_type();
            length += render(command).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetComplexityN(n);
}

void BM_decode_and_render(benchmark::State& state)
{
    decode_and_render(state, [](const CommandAnalyser& command) { return command.get_text(false, false, true); });
}

// The same with the command rows' rich text in code form.
void BM_decode_and_render_rich(benchmark::State& state)
{
    const CommandRichText rich(store());
    decode_and_render(state, [&rich](const CommandAnalyser& command) {
        return rich.render(command, CommandRichText::DEFAULT_COLOR, false, false, true);
    });
}

void BM_compile(benchmark::State& state)
{
    const GameData& data = store();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        CurrentIfType context = CurrentIfType::NONE;
        int total = 0;
        for (int i = 0; i < n; ++i) {
            const Sample& sample = samples()[i % samples().size()];
            CommandAnalyser command = CommandAnalyser::from_text(sample.op, sample.texts, data);
            context = command.compute_op_data(context);
            total += command.get_size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetComplexityN(n);
}

} // namespace

BENCHMARK(BM_decode_and_render)->RangeMultiplier(2)->Range(400, 3200)->Complexity(benchmark::oN);
BENCHMARK(BM_decode_and_render_rich)->RangeMultiplier(2)->Range(400, 3200)->Complexity(benchmark::oN);
BENCHMARK(BM_compile)->RangeMultiplier(2)->Range(400, 3200)->Complexity(benchmark::oN);
BENCHMARK_MAIN();

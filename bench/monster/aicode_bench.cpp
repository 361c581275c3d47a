// Rendering and compiling one AI section of about 100, 400 and 1600 commands made of nested
// if / else chains: the cost should grow about linearly with the number of commands.
// Run from the staged folder (build/bin): ../bench/aicode_bench
#include "markdown.h"
#include "codeanalyser.h"
#include "gamedata.h"
#include "monsteranalyser.h"
#include "monsterbenchdata.h"
#include "monsterfixture.h"

#include <benchmark/benchmark.h>
#include <map>
#include <memory>

using monsterbench::store;

namespace {

// A monster whose enemy-turn section holds about n commands.
MonsterAnalyser& monster(int n)
{
    // Keyed by the requested size: each size's fixture is built and analysed once per process,
    // outside any timing. The render and compile benchmarks with the same argument share one
    // analyser.
    static std::map<int, std::unique_ptr<MonsterAnalyser>> monsters;
    auto& slot = monsters[n];
    if (!slot) {
        testsupport::MonsterFixture fixture = testsupport::MonsterFixture::sample(store().translate_str_to_hex("Bench"));
        // Section 1 gets code of at least n commands from seed 7. Both benchmarks read it back as
        // ai_data[1].
        fixture.ai_blocks[1] = testsupport::padded_block(monsterbench::ai_code(7, n));
        slot = std::make_unique<MonsterAnalyser>(store());
        slot->load_bytes(fixture.build(), QStringLiteral("c0m001.dat"));
        slot->analyse_loaded_data(store());
    }
    return *slot;
}

void BM_RenderSection(benchmark::State& state)
{
    MonsterAnalyser& m = monster(static_cast<int>(state.range(0)));
    const CommandList& section = m.battle_script_data.ai_data[1];
    for (auto _ : state) {
        const QString text = CodeAnalyser::set_brask_ai_code_from_command(store(), section);
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["commands"] = static_cast<double>(section.size());
    // Uses the real command count, which can exceed the argument: ai_code appends whole if / else
    // blocks until it reaches at least n, so 100 may become a few more.
    state.SetComplexityN(section.size());
}

void BM_CompileSection(benchmark::State& state)
{
    MonsterAnalyser& m = monster(static_cast<int>(state.range(0)));
    const CommandList& section = m.battle_script_data.ai_data[1];
    // The source text is made once outside the loop, so only the compile is timed.
    const QString code = AIMarkdown::plain_code_from_commands(store(), section);
    for (auto _ : state) {
        aisyntax::Diagnostics diagnostics;
        const CodeCommandList commands = CodeAnalyser::compute_brask_ai_code_to_command(store(), m, code, diagnostics);
        benchmark::DoNotOptimize(commands.constData());
        // A length mismatch marks the run as an error instead of timing a wrong result.
        if (commands.size() != section.size())
            state.SkipWithError("the compiled section differs in length");
    }
    state.counters["commands"] = static_cast<double>(section.size());
    state.SetComplexityN(section.size());
}

} // namespace

// Complexity() fits the three timings against the N values set above.
BENCHMARK(BM_RenderSection)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_CompileSection)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK_MAIN();

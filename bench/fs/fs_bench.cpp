// Archive speed: LZSS decoding and encoding, and a synthetic field archive of 900 nested field
// archives (about 50 MB) listed, listed with its nested archives, and its texts exported.
// Run from the staged folder (build/bin) so the glyph table resolves: ../bench/fs_bench
#include "fsarchive.h"
#include "fstexttable.h"
#include "gamedata.h"
#include "lzss.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

namespace {

// Each field adds three entries (.fs, .fi, .fl) to the outer archive, so the outer archive lists
// 2700 entries.
constexpr int NB_FIELD = 900;

// Built on first call and shared, so the export benchmark pays for loading only once, before its
// timed loop.
const GameData& store()
{
    static const GameData data;
    return data;
}

// Game-like bytes: words of letters and repeated phrases, compressing to about half.
QByteArray game_like(qsizetype size, quint32 seed)
{
    // A fixed seed gives the same bytes on every run, so timings compare across runs.
    QRandomGenerator random(seed);
    static const QByteArray phrases[] = {"Squall", "Rinoa", " the ", "Garden", "SeeD", "Balamb", " and "};
    QByteArray out;
    out.reserve(size + 16);
    while (out.size() < size) {
        if (random.bounded(3) == 0)
            out.append(phrases[random.bounded(7)]);
        else
            for (int i = 0, n = 1 + random.bounded(6); i < n; ++i)
                out.append(static_cast<char>(0x45 + random.bounded(52)));
    }
    // The last phrase or word can pass `size` by a few bytes; the reserve of size + 16 covers that
    // overshoot, and the cut gives exactly `size`.
    out.truncate(size);
    return out;
}

// Uniform random bytes leave LZSS nothing to match, which is the worst case for decoding and fills
// the .inf and half of each .mim.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random.bounded(256));
    return out;
}

QByteArray msd(quint32 seed)
{
    QVector<QByteArray> texts;
    for (int t = 0; t < 40; ++t)
        texts.append(game_like(40 + t, seed * 100 + t));
    QByteArray out;
    // Forty offsets of 4 bytes come first, so the first text starts at 160; text 0 is 40 bytes
    // plus its zero, so the second offset is 201.
    quint32 offset = 4 * texts.size();
    for (const QByteArray& text : texts) {
        // Writes the offset in host byte order.
        out.append(reinterpret_cast<const char*>(&offset), 4);
        offset += text.size() + 1;
    }
    for (const QByteArray& text : texts)
        out.append(text).append('\0');
    return out;
}

FsEntryOut entry(const QString& path, const QByteArray& content, FsCompression compression)
{
    // The recorded size is the uncompressed length; the stored bytes are `content` after
    // `compression` is applied.
    return {path, static_cast<quint32>(content.size()), static_cast<quint32>(compression),
            FsArchive::store(content, static_cast<quint32>(compression))};
}

const FsTriple& field_archive()
{
    // Built once, on the first call, which every archive benchmark makes before its timed loop.
    static const FsTriple triple = [] {
        QVector<FsEntryOut> top;
        for (int f = 0; f < NB_FIELD; ++f) {
            // Zero-padded to six digits: field 42 is "fd000042".
            const QString name = QStringLiteral("fd%1").arg(f, 6, 10, QLatin1Char('0'));
            const QString folder = QStringLiteral("C:\\ff8\\Data\\eng\\FIELD\\mapdata\\fd\\%1").arg(name);
            const FsTriple inner = FsArchive::write({
                entry(folder + QStringLiteral("\\") + name + QStringLiteral(".inf"), noise(600, f), FsCompression::NONE),
                entry(folder + QStringLiteral("\\") + name + QStringLiteral(".mim"), noise(30000, f + 7) + game_like(20000, f), FsCompression::LZSS),
                entry(folder + QStringLiteral("\\") + name + QStringLiteral(".msd"), msd(f), FsCompression::LZSS),
                entry(folder + QStringLiteral("\\") + name + QStringLiteral(".jsm"), game_like(8000, f + 3), FsCompression::LZSS),
            });
            // The inner index and data are stored LZSS-compressed, and the name list is stored as
            // is.
            top.append(entry(folder + QStringLiteral(".fs"), inner.fs, FsCompression::LZSS));
            top.append(entry(folder + QStringLiteral(".fi"), inner.fi, FsCompression::LZSS));
            top.append(entry(folder + QStringLiteral(".fl"), inner.fl, FsCompression::NONE));
        }
        return FsArchive::write(top);
    }();
    return triple;
}

void BM_lzss_decode(benchmark::State& state)
{
    const QByteArray data = game_like(8 << 20, 1);
    // Compressed once outside the loop, so only decoding is timed; throughput counts the 8 MiB of
    // decoded bytes.
    const QByteArray stream = lzss::compress(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzss::decompress(stream, data.size(), QString()));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_lzss_decode_incompressible(benchmark::State& state)
{
    const QByteArray data = noise(8 << 20, 2);
    const QByteArray stream = lzss::compress(data);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzss::decompress(stream, data.size(), QString()));
    state.SetBytesProcessed(state.iterations() * data.size());
}

// Each iteration compresses the same 8 MiB of game-like bytes.
void BM_lzss_encode(benchmark::State& state)
{
    const QByteArray data = game_like(8 << 20, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lzss::compress(data));
    state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_field_list(benchmark::State& state)
{
    const FsTriple& triple = field_archive();
    // Reports the outer data file's size in MiB beside the timing.
    state.counters["archive_MB"] = double(triple.fs.size()) / (1 << 20);
    for (auto _ : state) {
        // Only the top-level listing is timed; nested archives are not opened.
        const FsArchive archive(triple, QStringLiteral("field.fs"));
        benchmark::DoNotOptimize(archive.entries().size());
    }
}

void BM_field_list_nested(benchmark::State& state)
{
    const FsTriple& triple = field_archive();
    for (auto _ : state) {
        const FsArchive archive(triple, QStringLiteral("field.fs"));
        qsizetype count = 0;
        // Opens every nested archive the outer one reports and adds up their entries, so the cost
        // of opening nested archives is timed too.
        for (const FsNestedTriple& nested : archive.nested_triples())
            count += archive.open_nested(nested).entries().size();
        benchmark::DoNotOptimize(count);
    }
}

void BM_field_export_texts(benchmark::State& state)
{
    const FsTriple& triple = field_archive();
    // The glyph table comes from the shared store; the text table is built once, outside the loop.
    const FsTextTable table(store());
    for (auto _ : state) {
        const FsArchive archive(triple, QStringLiteral("field.fs"));
        // Times export and conversion to CSV together; the CSV result is kept so neither step is
        // optimised away.
        benchmark::DoNotOptimize(FsTextTable::to_csv(table.export_texts(archive)));
    }
}

} // namespace

// All times are reported in milliseconds; the macro on the last line supplies `main`.
BENCHMARK(BM_lzss_decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lzss_decode_incompressible)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_lzss_encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_field_list)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_field_list_nested)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_field_export_texts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Opening a game folder: a synthetic install of the real size (900 nested field archives of 15
// files each, 150 monster files, the other archives), recognised and listed whole, for the 2013
// layout (loose archives, LZSS) and the Remaster's (archives in main.zzz, LZ4). Goal: under 1 s.
// Also one field's texts read from it. Run from the staged folder: ../bench/install_bench
#include "fsfixture.h"
#include "gameinstall.h"
#include "installfixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace testsupport;

namespace {

// Nine hundred field archives and a hundred and fifty monster files: the field count drives most
// of the listing work, since each field becomes its own nested archive.
constexpr int NB_FIELD = 900;
constexpr int NB_MONSTER = 150;
// Fourteen extensions. With the chara.one added in archives, every field archive holds 15 files.
const char* const FIELD_FILES[] = {"inf", "mim", "map", "id", "msd", "ca", "jsm", "mrt", "rat", "pmd", "pmp", "sfx", "tdw", "msk"};

// Deterministic bytes (i * 31 + seed * 7) mod 251, always in 0..250. For seed 2, byte 1 is (31 +
// 14) mod 251 = 45. Files with different seeds differ, so no two archives are identical.
QByteArray filler(qsizetype size, int seed)
{
    QByteArray out(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 31 + seed * 7) % 251);
    return out;
}

// Builds one FsTriple per archive name. Every entry carries `kind` (1 for the Steam layout, 2 for
// the Remaster) except the .fl lists, namedic.bin and mngrphd.bin, which get 0.
QMap<QString, FsTriple> archives(const QString& lang, quint32 kind)
{
    const QString root = QStringLiteral("C:\\ff8\\Data\\") + lang + QLatin1Char('\\');
    QVector<FsFixtureEntry> field;
    for (int f = 0; f < NB_FIELD; ++f) {
        // Zero-pads to six digits, so field 450 is named bc000450, the name BM_ReadFieldTexts
        // reads.
        const QString name = QStringLiteral("bc%1").arg(f, 6, 10, QLatin1Char('0'));
        const QString folder = root + QStringLiteral("FIELD\\mapdata\\bc\\%1\\").arg(name);
        QVector<FsFixtureEntry> inner;
        for (const char* ext : FIELD_FILES)
            inner.append({folder + name + QLatin1Char('.') + QLatin1String(ext), filler(600, f), kind});
        inner.append({folder + QStringLiteral("chara.one"), filler(900, f), kind});
        // Each field's 15 files are packed into their own triple. Its .fs, .fi and .fl then become
        // three entries of the outer field archive, so the archives nest two levels deep.
        const FsTriple triple = fs_fixture_archive(inner);
        const QString base = root + QStringLiteral("FIELD\\mapdata\\bc\\") + name;
        field += {{base + QStringLiteral(".fs"), triple.fs, kind}, {base + QStringLiteral(".fi"), triple.fi, kind}, {base + QStringLiteral(".fl"), triple.fl, 0}};
    }
    QVector<FsFixtureEntry> battle;
    for (int m = 0; m < NB_MONSTER; ++m)
        battle.append({root + QStringLiteral("battle\\c0m%1.dat").arg(m, 3, 10, QLatin1Char('0')), filler(4000, m), kind});
    QMap<QString, FsTriple> out;
    out.insert(QStringLiteral("field"), fs_fixture_archive(field));
    out.insert(QStringLiteral("battle"), fs_fixture_archive(battle));
    out.insert(QStringLiteral("main"), fs_fixture_archive({{root + QStringLiteral("kernel.bin"), filler(30000, 1), kind},
                                                           {root + QStringLiteral("namedic.bin"), filler(2000, 2), 0}}));
    out.insert(QStringLiteral("menu"), fs_fixture_archive({{root + QStringLiteral("menu\\mngrp.bin"), filler(200000, 3), kind},
                                                           {root + QStringLiteral("menu\\mngrphd.bin"), filler(1000, 4), 0},
                                                           {root + QStringLiteral("menu\\shop.bin"), filler(640, 5), kind}}));
    out.insert(QStringLiteral("world"), fs_fixture_world_archive({{13, {"Found a draw point"}}}, lang, kind));
    return out;
}

// Written once per process into a directory that lives until exit. Each archive goes to
// Data/lang-en/<name>.fs, with the English root "eng" inside.
const QString& steam_install()
{
    static QTemporaryDir dir;
    static const bool written = [] {
        const QMap<QString, FsTriple> all = archives(QStringLiteral("eng"), 1);
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            const QString fs = dir.filePath(QStringLiteral("Data/lang-en/%1.fs").arg(it.key()));
            // mkpath is needed because QTemporaryDir creates only its root, not Data/lang-en.
            QDir().mkpath(QFileInfo(fs).absolutePath());
            write_fs_fixture(fs, it.value());
        }
        return true;
    }();
    // The path is initialised only after `written`, so the first caller never gets a folder whose
    // archives are not yet on disk.
    static const QString path = written ? dir.path() : QString();
    return path;
}

const QString& remaster_install()
{
    static QTemporaryDir dir;
    // Every archive goes into the single main.zzz, each as its .fi, .fl and .fs entries. Field and
    // world sit at data\<name>, the others at data\lang-en\<name>, with the root "x" inside.
    static const bool written = [] {
        QVector<QPair<QString, QByteArray>> entries;
        const QMap<QString, FsTriple> all = archives(QStringLiteral("x"), 2);
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            const QString base = it.key() == QLatin1String("field") || it.key() == QLatin1String("world")
                                     ? QStringLiteral("data\\") + it.key()
                                     : QStringLiteral("data\\lang-en\\") + it.key();
            entries += {{base + QStringLiteral(".fi"), it.value().fi}, {base + QStringLiteral(".fl"), it.value().fl}, {base + QStringLiteral(".fs"), it.value().fs}};
        }
        QFile file(dir.filePath(QStringLiteral("main.zzz")));
        // False if the open fails or nothing is written; the returned path is then empty.
        return file.open(QIODevice::WriteOnly) && file.write(zzz_fixture(entries)) > 0;
    }();
    static const QString path = written ? dir.path() : QString();
    return path;
}

// Builds a new GameInstall in every iteration, so recognising the folder is timed along with the
// listing. The file count is reported from the last iteration.
void list(benchmark::State& state, const QString& folder)
{
    qsizetype files = 0;
    for (auto _ : state) {
        const GameInstall install(folder);
        files = install.files().size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = static_cast<double>(files);
}

void BM_ListSteamInstall(benchmark::State& state) { list(state, steam_install()); }
void BM_ListRemasterInstall(benchmark::State& state) { list(state, remaster_install()); }

void BM_ReadFieldTexts(benchmark::State& state)
{
    // Built once outside the loop, so only the read of one .msd is timed. bc000450 is one of the
    // 900 fields written under the "x" root by remaster_install.
    const GameInstall install(remaster_install());
    const QString path = QStringLiteral("main.zzz/data/field.fs/x/FIELD/mapdata/bc/bc000450/bc000450.msd");
    for (auto _ : state)
        benchmark::DoNotOptimize(install.read(path));
}

BENCHMARK(BM_ListSteamInstall)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListRemasterInstall)->Unit(benchmark::kMillisecond);
// Microseconds, since a single read is far cheaper than a listing.
BENCHMARK(BM_ReadFieldTexts)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// The translator on a field archive of 900 fields with 30 texts each: reading its texts into views,
// and the open button with those 900 views laid out in the shown window (goal: under 1 s, as for
// the other kinds).
// Run from the staged folder (build/bin): QT_QPA_PLATFORM=offscreen ../bench/translator_fs_bench
#include "fs/fskind.h"
#include "builtinarchivetool.h"
#include "fsfixture.h"
#include "pollettranslator.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int NB_FIELDS = 900;
constexpr int TEXTS_PER_FIELD = 30;

GameData& store()
{
    static GameData data;
    return data;
}

const QString& field_fs()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        QVector<testsupport::FieldFixture> fields;
        for (int f = 0; f < NB_FIELDS; ++f) {
            QVector<QByteArray> texts;
            for (int t = 0; t < TEXTS_PER_FIELD; ++t)
                texts.append(store().translate_str_to_hex(
                    QStringLiteral("Field %1, line %2: a line of dialogue\\nand its second line.").arg(f).arg(t)));
            fields.append({QStringLiteral("f%1").arg(f, 6, 10, QLatin1Char('0')), texts});
        }
        const QString fs = dir.filePath(QStringLiteral("field.fs"));
        if (!testsupport::write_fs_fixture(fs, testsupport::fs_fixture_field_archive(fields)))
            qFatal("cannot write %s", qPrintable(fs));
        return fs;
    }();
    return path;
}

class BenchTranslator : public PolletTranslator {
public:
    QString answer;

protected:
    QStringList ask_open_files(const QString&, const QString&, bool) override { return {answer}; }
    void show_message(QMessageBox::Icon, const QString& title, const QString& text) override
    {
        qFatal("unexpected box %s: %s", qPrintable(title), qPrintable(text));
    }
};

void BM_FieldKindOpen(benchmark::State& state)
{
    for (auto _ : state) {
        FieldFsKind kind(store());
        kind.manager().set_tool(std::make_unique<BuiltinArchiveTool>(store()));
        kind.open({{field_fs()}, QString()});
        benchmark::DoNotOptimize(kind.views().size());
    }
    state.counters["views"] = NB_FIELDS;
}
BENCHMARK(BM_FieldKindOpen)->Unit(benchmark::kMillisecond);

// The open button: the texts read, then one view per field laid out in the shown window (the
// previous iteration's views are dropped first, as when another file is opened).
void BM_WindowOpenFieldArchive(benchmark::State& state)
{
    BenchTranslator window;
    window.resize(1200, 800);
    window.show();
    window.answer = field_fs();
    for (auto _ : state) {
        window.open_file();
        QApplication::processEvents();
    }
    state.counters["views"] = NB_FIELDS;
}
BENCHMARK(BM_WindowOpenFieldArchive)->Unit(benchmark::kMillisecond);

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

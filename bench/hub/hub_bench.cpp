// The hub's start-up cost with card sheets the size of users' own art (RGBA, 2816 x 2816 for the
// 256-pixel sets): every editor built offscreen, as the entry point does, before any card picture
// is shown (goal: under 0.5 s of CPU and under 150 MB resident). Then the card editor's first
// pictures, which decode the sheets they need.
// Run from the staged folder (build/bin): QT_QPA_PLATFORM=offscreen ../bench/hub_bench
#include "drosselwidget.h"
#include "gamedata.h"
#include "kelvornwidget.h"
#include "quillanefolder.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const char* const SHEETS[] = {"text_0.png", "cards_00.png", "cards_00_remaster.png", "cards_00_sundrel.png"};

// Busy RGBA pictures (gradients, noise and a varying alpha) at the size of the shipped sheets, so
// that they compress and decode like painted art rather than like flat placeholders.
void write_rgba_sheet(const QString& path)
{
    const QSize size = QImageReader(path).size();
    if (!size.isValid())
        qFatal("cannot read the size of %s", qPrintable(path));
    QImage image(size, QImage::Format_ARGB32);
    QRandomGenerator random(0x4b656c76);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 noise = random.generate();
            line[x] = qRgba((x + (noise & 0x1F)) & 0xFF, (y + ((noise >> 5) & 0x1F)) & 0xFF,
                            ((x ^ y) + ((noise >> 10) & 0x1F)) & 0xFF, 0xC0 + ((x * y) & 0x3F));
        }
    }
    QFile::remove(path);
    QImageWriter writer(path, "png");
    if (!writer.write(image))
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(writer.errorString()));
}

// A copy of the staged Quillane folder with every card sheet replaced by a full-size RGBA one.
const testsupport::QuillaneFolder& quillane_folder()
{
    static testsupport::QuillaneFolder folder;
    static const bool ready = [] {
        if (!folder.isValid())
            qFatal("cannot copy the Quillane folder (run from build/bin)");
        for (const char* sheet : SHEETS)
            write_rgba_sheet(folder.file(QStringLiteral("Resources/image/") + QLatin1String(sheet)));
        return true;
    }();
    (void)ready;
    return folder;
}

double status_megabytes(const char* field)
{
    const QList<QByteArray> lines = testsupport::read_file(QStringLiteral("/proc/self/status")).split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Forgets the peak of the set-up (sheets written above), so VmHWM is the peak of what follows.
void reset_peak_resident()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void report_memory(benchmark::State& state)
{
    state.counters["VmRSS_MB"] = status_megabytes("VmRSS:");
    state.counters["VmHWM_MB"] = status_megabytes("VmHWM:");
}

// One cold start per process: a second hub would find what the first one left in shared caches.
void BM_HubStart(benchmark::State& state)
{
    const QString folder = quillane_folder().path();
    reset_peak_resident();
    std::unique_ptr<KelvornWidget> hub;
    for (auto _ : state) {
        hub = std::make_unique<KelvornWidget>(QStringLiteral("Resources"), folder);
        hub->show();
        QApplication::processEvents();
    }
    report_memory(state);
}
BENCHMARK(BM_HubStart)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The card editor with its file dialog answered.
class BenchDrossel : public DrosselWidget {
public:
    using DrosselWidget::DrosselWidget;
    QString answer;

protected:
    QString ask_exe_file() override { return answer; }
    void show_error(const QString& text) override { qFatal("unexpected error: %s", qPrintable(text)); }
};

// An executable of zeros holding the whole card table (every card with element 0) at the English
// menu position of exe.json.
QString card_exe(const QString& folder)
{
    static QTemporaryDir dir;
    GameData data(folder);
    data.load_card_data();
    data.load_exe_data();
    const qint64 menu = data.exe_data_json.value(QLatin1String("card_data_offset")).toObject().value(QLatin1String("eng_menu")).toInteger();
    const qint64 cards = data.card_data_json->value(QLatin1String("card_info")).toArray().size();
    const QString path = dir.filePath(QStringLiteral("FF8_EN.exe"));
    if (!testsupport::write_file(path, QByteArray(menu + 8 * cards, '\0')))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Opening an executable shows every card at the default art set (64-pixel sheet and the element
// sheet), then switching to the remastered set decodes one 2816 x 2816 sheet.
void BM_CardEditorFirstPictures(benchmark::State& state)
{
    const QString folder = quillane_folder().path();
    const QString exe = card_exe(folder);
    BenchDrossel window(QStringLiteral("Resources"), folder);
    window.answer = exe;
    window.show();
    QComboBox* art_set = nullptr;
    for (QComboBox* combo : window.findChildren<QComboBox*>())
        if (combo->findText(QStringLiteral("Vadido (Varnick)")) >= 0)
            art_set = combo;
    if (!art_set) {
        state.SkipWithError("no art set combo box");
        return;
    }
    for (auto _ : state) {
        window.open_file();
        art_set->setCurrentIndex(1);
        QApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(window.rows().size());
    report_memory(state);
}
BENCHMARK(BM_CardEditorFirstPictures)->Iterations(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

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

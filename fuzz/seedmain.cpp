// kelvorn-fuzz-seeds DIR: writes every harness's seed inputs to DIR/<harness>/<name>.
#include "gamedata.h"
#include "quillanelog.h"
#include "seeds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

// Builds a fully loaded GameData from the program's resources, asks seed_inputs for every seed and
// writes each one to DIR/<harness>/<name>, creating the harness folder first. Exits with 2 on
// wrong arguments, with 1 at the first file it cannot open or fully write or on any
// std::exception, and with 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelvorn-fuzz-seeds DIR (run in the staged build folder)\n");
        return 2;
    }
    try {
        quillane_set_log_stream(stderr);
        GameData game_data(QStringLiteral("Quillane"));
        game_data.load_all();
        const QDir root(QString::fromLocal8Bit(argv[1]));
        for (const kelvornfuzz::Seed& seed : kelvornfuzz::seed_inputs(game_data)) {
            const QString path = root.filePath(seed.harness + QLatin1Char('/') + seed.name);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            // A short write fails the run just as a file that cannot be opened does.
            if (!file.open(QIODevice::WriteOnly) || file.write(seed.bytes) != seed.bytes.size()) {
                std::fprintf(stderr, "error: cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Replays every input of tests/fuzz-corpus (reproducers of past findings, one folder per harness)
// and the fixture-made seed inputs through the fuzz harnesses, in the ordinary build: an input whose
// fault comes back aborts with "fuzz check failed" or a crash, naming the harness and file.
#include "gamedata.h"
#include "harnesses.h"
#include "seeds.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

class FuzzCorpusTest : public QObject {
    Q_OBJECT

private slots:
    // replay_data only reads folders named after harnesses, so a misnamed corpus folder would be
    // skipped silently; this check fails on it instead.
    void corpus_folders_name_harnesses()
    {
        QStringList known;
        for (const kelvornfuzz::HarnessEntry& entry : kelvornfuzz::harnesses())
            known << QString::fromLatin1(entry.name);
        const QDir corpus(testsupport::source_dir() + QStringLiteral("/tests/fuzz-corpus"));
        QVERIFY2(corpus.exists(), qPrintable(corpus.path()));
        for (const QString& folder : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QVERIFY2(known.contains(folder), qPrintable(QStringLiteral("no harness named ") + folder));
    }

    // One row per corpus file, sorted by path so the order is stable, followed by the seed inputs
    // built from fully loaded game data; each row name carries the harness and file, so a failure
    // names both.
    void replay_data()
    {
        QTest::addColumn<QString>("harness");
        QTest::addColumn<QByteArray>("bytes");
        const QString root = testsupport::source_dir() + QStringLiteral("/tests/fuzz-corpus");
        for (const kelvornfuzz::HarnessEntry& entry : kelvornfuzz::harnesses()) {
            const QString harness = QString::fromLatin1(entry.name);
            QDirIterator files(root + QLatin1Char('/') + harness, QDir::Files);
            QStringList paths;
            while (files.hasNext())
                paths << files.next();
            // QDirIterator gives no fixed order, hence the sort.
            paths.sort();
            for (const QString& path : paths)
                QTest::newRow(qPrintable(harness + QLatin1Char('/') + QFileInfo(path).fileName()))
                    << harness << testsupport::read_file(path);
        }
        GameData game_data(QStringLiteral("Quillane"));
        game_data.load_all();
        for (const kelvornfuzz::Seed& seed : kelvornfuzz::seed_inputs(game_data))
            QTest::newRow(qPrintable(QStringLiteral("seed ") + seed.harness + QLatin1Char('/') + seed.name))
                << seed.harness << seed.bytes;
    }

    void replay()
    {
        QFETCH(QString, harness);
        QFETCH(QByteArray, bytes);
        // The lookup goes by name; an unknown harness leaves run null and fails at the QVERIFY
        // instead of being called.
        kelvornfuzz::Harness run = nullptr;
        for (const kelvornfuzz::HarnessEntry& entry : kelvornfuzz::harnesses())
            if (harness == QLatin1String(entry.name))
                run = entry.run;
        QVERIFY(run);
        // A harness returns 0 for an input it handled without a fault.
        QCOMPARE(run(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())), 0);
    }
};

QTEST_GUILESS_MAIN(FuzzCorpusTest)
#include "fuzzcorpus_test.moc"

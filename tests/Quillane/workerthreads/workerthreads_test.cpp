// Long jobs run on Qt's thread pool and match regular expressions there. The Windows build once
// shipped a Qt whose pool threads crashed when they ended after such a match (the program then
// never exited): these cases end only when the threads end cleanly.
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void a_thread_that_matched_ends();
    void pool_threads_that_matched_end();
};

namespace {

bool matches_on_this_thread()
{
    // Long enough a subject for the JIT matcher to be used.
    static const QRegularExpression pattern(QStringLiteral("(c0m\\d{3})\\.dat"));
    return pattern.match(QString(200, QLatin1Char('x')) + QStringLiteral("c0m042.dat")).hasMatch();
}

} // namespace

void WorkerThreadsTest::a_thread_that_matched_ends()
{
    bool matched = false;
    std::unique_ptr<QThread> thread(QThread::create([&matched] { matched = matches_on_this_thread(); }));
    thread->start();
    QVERIFY(thread->wait(30000));
    QVERIFY(matched);
}

void WorkerThreadsTest::pool_threads_that_matched_end()
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    QList<QFuture<bool>> jobs;
    for (int i = 0; i < 8; ++i)
        jobs.append(QtConcurrent::run(&pool, matches_on_this_thread));
    for (QFuture<bool>& job : jobs)
        QVERIFY(job.result());
    // The pool's threads end when the pool does, here, rather than when they expire.
    QVERIFY(pool.waitForDone(30000));
}

QTEST_GUILESS_MAIN(WorkerThreadsTest)
#include "workerthreads_test.moc"

/*
 * Runs a job's work on a QtConcurrent thread while a non-modal window shows its progress. The
 * worker reports through the nested Observer. The Observer stores the reports under m_mutex and
 * queues at most one show_progress call at a time; that call redraws the window on the GUI thread.
 * When the future finishes, on_finished removes the window, re-enables the editor and passes any
 * exception to `done`.
 */
#include "longjob.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

class LongJob::Observer : public ProgressObserver {
public:
    explicit Observer(LongJob& job) : m_job(job) {}
    void set_maximum(int maximum) override
    {
        {
            const std::lock_guard lock(m_job.m_mutex);
            // A negative maximum is stored as 0, which show_progress turns into a busy bar. The
            // value restarts at 0 for the new count.
            m_job.m_maximum = std::max(maximum, 0);
            m_job.m_value = 0;
        }
        post();
    }
    void set_value(int value, const QString& label) override
    {
        int maximum = 0;
        {
            const std::lock_guard lock(m_job.m_mutex);
            m_job.m_value = value;
            m_job.m_label = label;
            maximum = m_job.m_maximum;
        }
        post();
        emit m_job.step_started(value, maximum);
    }
    bool cancelled() const override { return m_job.m_cancel; }

private:
    // One queued call at a time: a fast run does not flood the event queue.
    void post()
    {
        // exchange returns the old flag, so only the report that sets it queues a call. Later
        // reports just overwrite the shared values, which the queued call reads when it runs.
        if (m_job.m_report_pending.exchange(true))
            return;
        QMetaObject::invokeMethod(
            &m_job, [job = &m_job] { job->show_progress(); }, Qt::QueuedConnection);
    }
    LongJob& m_job;
};

LongJob::LongJob(QWidget* editor, const QString& title) : QObject(editor), m_editor(editor), m_title(title)
{
    connect(&m_watcher, &QFutureWatcher<void>::finished, this, &LongJob::on_finished);
}

LongJob::~LongJob()
{
    if (!m_running)
        return;
    // The destructor blocks here. A work that never polls cancelled() holds it until that work
    // returns.
    m_cancel = true;
    m_watcher.waitForFinished();
}

bool LongJob::start(const QString& text, bool can_cancel, Work work, Done done)
{
    if (m_running)
        return false;
    m_running = true;
    m_cancel = false;
    m_error = nullptr;
    m_text = text;
    {
        const std::lock_guard lock(m_mutex);
        m_value = 0;
        m_maximum = 0;
        m_label.clear();
    }
    m_work = std::move(work);
    m_done = std::move(done);
    // Kept as a member so that the reference the worker holds stays valid. The next start, which
    // would replace it, is refused until on_finished has cleared m_running.
    m_observer = std::make_unique<Observer>(*this);

    if (m_editor)
        m_editor->setEnabled(false);
    // A window of its own, not modal: the other editors stay usable. Enabled explicitly, as the
    // disabled editor would disable it too.
    m_window = new QDialog(m_editor);
    m_window->setWindowTitle(m_title);
    m_window->setModal(false);
    auto* layout = new QVBoxLayout(m_window);
    m_label_widget = new QLabel(text, m_window);
    m_label_widget->setTextFormat(Qt::PlainText);
    m_label_widget->setMinimumWidth(400);
    m_bar = new QProgressBar(m_window);
    m_bar->setRange(0, 0); // busy until the work names its number of steps
    m_cancel_button = new QPushButton(QStringLiteral("Cancel"), m_window);
    m_cancel_button->setVisible(can_cancel);
    connect(m_cancel_button, &QPushButton::clicked, this, &LongJob::cancel);
    layout->addWidget(m_label_widget);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel_button, 0, Qt::AlignRight);
    // Closing the window asks to stop, like Cancel; without Cancel it stays until the end.
    connect(m_window, &QDialog::rejected, this, [this, can_cancel] {
        if (can_cancel)
            cancel();
        // By the time rejected fires the dialog is already hidden. Showing it again keeps it up,
        // even after Cancel, until on_finished hides it.
        if (m_running && m_window)
            m_window->show();
    });
    m_window->setEnabled(true);
    m_window->show();

    // Every exception is caught on the worker and kept in m_error. on_finished, which the watcher
    // calls on the GUI thread, hands it to done.
    m_watcher.setFuture(QtConcurrent::run([this] {
        try {
            m_work(*m_observer);
        } catch (...) {
            m_error = std::current_exception();
        }
    }));
    return true;
}

void LongJob::cancel()
{
    if (!m_running || m_cancel)
        return;
    m_cancel = true;
    if (m_label_widget)
        m_label_widget->setText(m_text + QStringLiteral("\nStopping after the current file..."));
    if (m_cancel_button)
        m_cancel_button->setEnabled(false);
}

void LongJob::show_progress()
{
    // The flag is cleared before the values are read. A report that arrives while this runs
    // therefore queues a fresh call and is not lost.
    m_report_pending = false;
    int value = 0;
    int maximum = 0;
    QString label;
    {
        const std::lock_guard lock(m_mutex);
        value = m_value;
        maximum = m_maximum;
        label = m_label;
    }
    if (m_bar && m_label_widget) {
        // A maximum of 0 keeps the range at (0, 0), Qt's busy indicator. With maximum 5 and value
        // 7 the bar shows 5 of 5.
        m_bar->setRange(0, maximum);
        if (maximum > 0)
            m_bar->setValue(std::clamp(value, 0, maximum));
        QString text = label.isEmpty() ? m_text : m_text + QLatin1Char('\n') + label;
        if (m_cancel)
            text += QStringLiteral("\nStopping after the current file...");
        m_label_widget->setText(text);
    }
    emit progressed(value, maximum, label);
}

void LongJob::on_finished()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
        m_window = nullptr;
        m_label_widget = nullptr;
        m_bar = nullptr;
        m_cancel_button = nullptr;
    }
    if (m_editor)
        m_editor->setEnabled(true);
    m_running = false;
    // done is moved out, and m_running is cleared, before done is called. done may therefore start
    // the next job on this LongJob.
    Done done = std::move(m_done);
    m_work = nullptr;
    const std::exception_ptr error = m_error;
    m_error = nullptr;
    if (done)
        done(error);
    emit finished();
}

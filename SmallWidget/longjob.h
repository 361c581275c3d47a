#pragma once
// One long job of an editor (a spreadsheet batch, an archive tool run, a translator CSV pass) run on
// a worker thread. While it runs the editor is disabled, a small window shows the progress and a
// Cancel button, and the rest of the hub stays usable; the window keeps painting. The work reports
// through a ProgressObserver that may be called from the worker: its reports reach the window by
// queued calls, and Cancel is seen by the work between its steps (files, sheets).
//
// The work must not touch widgets. It may use the editor's models, which the editor leaves alone
// until `done` runs (its controls are disabled meanwhile).
#include "progressobserver.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;
class QDialog;

class LongJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(ProgressObserver&)>;
    // On the GUI thread once the work has ended: null when it returned, else what it threw.
    using Done = std::function<void(std::exception_ptr)>;

    // `editor` is disabled while a job runs; `title` is the progress window's title.
    LongJob(QWidget* editor, const QString& title);
    // Cancels a running job and waits for it: the work may be using the editor's models.
    ~LongJob() override;

    // Starts `work`; false (and nothing started) while another job of this editor runs.
    // `can_cancel` false hides the Cancel button (a run that could only stop half-written).
    bool start(const QString& text, bool can_cancel, Work work, Done done);
    bool running() const { return m_running; }
    // Asks the work to stop at its next step; its `done` still runs.
    void cancel();
    bool cancel_requested() const { return m_cancel; }

    // The progress window while a job runs (null otherwise); for tests and the hub.
    QDialog* progress_window() const { return m_window; }
    QPushButton* cancel_button() const { return m_cancel_button; }

signals:
    // GUI thread: after each report of the work (coalesced).
    void progressed(int value, int maximum, const QString& label);
    // GUI thread: after `done` ran.
    void finished();
    // Worker thread, as each step starts (for tests that hold the work at a step).
    void step_started(int value, int maximum);

private:
    class Observer;
    void show_progress();
    void on_finished();

    QPointer<QWidget> m_editor;
    QString m_title;
    QString m_text;
    bool m_running = false;
    std::atomic<bool> m_cancel = false;
    // What the worker reported last, read by the GUI thread.
    std::mutex m_mutex;
    int m_value = 0;
    int m_maximum = 0;
    QString m_label;
    std::atomic<bool> m_report_pending = false;

    std::unique_ptr<Observer> m_observer;
    Work m_work;
    Done m_done;
    std::exception_ptr m_error;
    QFutureWatcher<void> m_watcher;
    QDialog* m_window = nullptr;
    QLabel* m_label_widget = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel_button = nullptr;
};

#pragma once
// Starts an outside program by path and watches it until it ends.
// The process is shared with a detached monitor thread, so a launcher can be destroyed (or the
// whole program can exit) while the program it started keeps running.
#include "windowsprogram.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>

class ExeLauncher {
public:
    explicit ExeLauncher(const QString& exe_path, std::function<void()> callback = {});
    virtual ~ExeLauncher();

    ExeLauncher(const ExeLauncher&) = delete;
    ExeLauncher& operator=(const ExeLauncher&) = delete;

    enum class LaunchStatus { Started,
                              NotFound,
                              NeedsWine,
                              Failed };

    // Starts the program without arguments in the current working folder and returns at once;
    // a Windows program is started through Wine on other systems. Failures are logged, never
    // thrown: the button that called us stays usable. NeedsWine is for the caller to tell the user.
    LaunchStatus launch();
    // Whether the most recently started process is still alive.
    bool is_running() const;
    // Asks the most recently started process to end; does nothing when none is running.
    void terminate();

    const QString& exe_path() const { return m_exe_path; }
    // What the last launch() that did not start logged ("The file '…' was not found." …); empty otherwise.
    const QString& last_message() const { return m_last_message; }
    // Process id of the most recent start, or 0 before the first successful start.
    qint64 process_id() const;

private:
    struct Process;
    static void monitor(std::shared_ptr<Process> process, ProgramInvocation invocation, std::promise<QString> started,
                        std::function<void()> callback);

    QString m_exe_path;
    QString m_last_message;
    // Called on the monitor thread once the started process has ended.
    std::function<void()> m_callback;
    std::shared_ptr<Process> m_process;
};

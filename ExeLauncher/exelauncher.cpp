#include "exelauncher.h"

#include "quillanelog.h"
#include "windowsprogram.h"

#include <QFileInfo>
#include <QProcess>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

struct ExeLauncher::Process {
    qint64 pid = 0;
    // Only the monitor thread touches the QProcess; terminate() leaves it a request, so the
    // process is never signalled after it has been reaped and its id handed to another.
    std::atomic<bool> terminate_requested{false};
    mutable std::mutex mutex;
    bool running = true;
};

namespace {

QString error_text(int error, const QString& exe_path)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": '") + exe_path + QLatin1Char('\'');
}

// How often the monitor looks for a terminate request while the program runs.
constexpr int TERMINATE_POLL_MS = 50;

} // namespace

ExeLauncher::ExeLauncher(const QString& exe_path, std::function<void()> callback)
    : m_exe_path(exe_path), m_callback(std::move(callback))
{
}

// Runs on the monitor thread: owns the QProcess for the program's whole life, so the program
// keeps running (and is still reaped) when the launcher or the window that made it is gone.
// NOLINTBEGIN(performance-unnecessary-value-param): the thread owns its copies for its whole life
void ExeLauncher::monitor(std::shared_ptr<Process> process, ProgramInvocation invocation,
                          std::promise<QString> started, std::function<void()> callback)
// NOLINTEND(performance-unnecessary-value-param)
{
    QProcess program;
    program.setProgram(invocation.program);
    program.setArguments(invocation.arguments);
    // The program's output goes where ours goes, as it did from a plain spawn.
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setInputChannelMode(QProcess::ForwardedInputChannel);
    // Opened for reading and writing, though nothing is read or written: a process not open for
    // reading gets its output sent to the null device, which the forwarding then overrides with a
    // warning at every start.
    program.start();
    if (!program.waitForStarted(-1)) {
        started.set_value(program.errorString().isEmpty() ? QStringLiteral("unknown error") : program.errorString());
        return;
    }
    process->pid = program.processId();
    started.set_value(QString());

    bool asked = false;
    while (!program.waitForFinished(TERMINATE_POLL_MS)) {
        if (program.state() == QProcess::NotRunning)
            break;
        if (!asked && process->terminate_requested.load()) {
            asked = true;
            program.terminate();
        }
    }
    {
        std::lock_guard lock(process->mutex);
        process->running = false;
    }
    if (!callback)
        return;
    try {
        callback();
    } catch (const std::exception& error) {
        quillane_log(QStringLiteral("Error in the end-of-program callback: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        quillane_log(QStringLiteral("Error in the end-of-program callback"));
    }
}

// Deliberately leaves a running program alone: started tools outlive the hub.
ExeLauncher::~ExeLauncher() = default;

ExeLauncher::LaunchStatus ExeLauncher::launch()
{
    m_last_message.clear();
    const auto refuse = [this](const QString& message, LaunchStatus status) {
        m_last_message = message;
        quillane_log(message);
        return status;
    };
    const QString not_found = QStringLiteral("The file '") + m_exe_path + QStringLiteral("' was not found.");
    const QFileInfo exe(m_exe_path);
    if (!exe.exists())
        return refuse(not_found, LaunchStatus::NotFound);
    std::optional<ProgramInvocation> invocation = program_invocation(m_exe_path);
    if (!invocation)
        return refuse(wine_missing_message(m_exe_path), LaunchStatus::NeedsWine);
    const QFileInfo program(invocation->program);
    if (!program.exists())
        return refuse(not_found, LaunchStatus::NotFound);
    if (program.isDir() || !program.isExecutable())
        return refuse(QStringLiteral("An error occurred: ") + error_text(EACCES, m_exe_path), LaunchStatus::Failed);
    // The full path: a bare name means a file in the working folder, never a search of PATH.
    invocation->program = program.absoluteFilePath();

    auto process = std::make_shared<Process>();
    std::promise<QString> started;
    std::future<QString> start_error = started.get_future();
    std::thread(monitor, process, *invocation, std::move(started), m_callback).detach();
    const QString error = start_error.get();
    if (!error.isEmpty())
        return refuse(QStringLiteral("An error occurred: ") + error + QStringLiteral(": '") + m_exe_path + QLatin1Char('\''),
                      LaunchStatus::Failed);
    m_process = std::move(process);
    return LaunchStatus::Started;
}

bool ExeLauncher::is_running() const
{
    if (!m_process)
        return false;
    std::lock_guard lock(m_process->mutex);
    return m_process->running;
}

void ExeLauncher::terminate()
{
    if (!m_process)
        return;
    std::lock_guard lock(m_process->mutex);
    if (m_process->running)
        m_process->terminate_requested = true;
}

qint64 ExeLauncher::process_id() const
{
    return m_process ? static_cast<qint64>(m_process->pid) : 0;
}

#include "exelauncher.h"

#include "quillanelog.h"
#include "windowsprogram.h"

#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct ExeLauncher::Process {
    pid_t pid = 0;
    // Guards `running` against the monitor: the monitor clears it before reaping, so a pid that
    // terminate() signals is never one the system has already handed to another process.
    mutable std::mutex mutex;
    bool running = true;
};

namespace {

QString error_text(int error, const QString& exe_path)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(": '") + exe_path + QLatin1Char('\'');
}

} // namespace

ExeLauncher::ExeLauncher(const QString& exe_path, std::function<void()> callback)
    : m_exe_path(exe_path), m_callback(std::move(callback))
{
}

// Runs on the monitor thread: waits for the end without reaping first (the zombie keeps the pid
// reserved while `running` flips), then reaps it and calls the callback.
// NOLINTNEXTLINE(performance-unnecessary-value-param): the thread owns its copies for its whole life
void ExeLauncher::monitor(std::shared_ptr<Process> process, std::function<void()> callback)
{
    siginfo_t info {};
    while (waitid(P_PID, static_cast<id_t>(process->pid), &info, WEXITED | WNOWAIT) == -1 && errno == EINTR) {
    }
    {
        std::lock_guard lock(process->mutex);
        process->running = false;
    }
    while (waitpid(process->pid, nullptr, 0) == -1 && errno == EINTR) {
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
    if (!QFileInfo::exists(m_exe_path))
        return refuse(QStringLiteral("The file '") + m_exe_path + QStringLiteral("' was not found."), LaunchStatus::NotFound);
    const std::optional<ProgramInvocation> invocation = program_invocation(m_exe_path);
    if (!invocation)
        return refuse(wine_missing_message(m_exe_path), LaunchStatus::NeedsWine);

    const QByteArray path = QFile::encodeName(invocation->program);
    std::vector<QByteArray> arguments{path};
    for (const QString& argument : invocation->arguments)
        arguments.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The child starts with no blocked signals and the default SIGPIPE, whatever this process uses.
    sigset_t signal_set;
    sigemptyset(&signal_set);
    posix_spawnattr_setsigmask(&attr, &signal_set);
    sigaddset(&signal_set, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &signal_set);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Only the three standard streams are inherited, not the hub's files and sockets.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    // posix_spawn, not posix_spawnp: a bare name means a file in the working folder, never a PATH search.
    pid_t pid = 0;
    const int error = posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);

    if (error == ENOENT)
        return refuse(QStringLiteral("The file '") + m_exe_path + QStringLiteral("' was not found."), LaunchStatus::NotFound);
    if (error != 0)
        return refuse(QStringLiteral("An error occurred: ") + error_text(error, m_exe_path), LaunchStatus::Failed);

    auto process = std::make_shared<Process>();
    process->pid = pid;
    m_process = process;
    std::thread(monitor, std::move(process), m_callback).detach();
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
        ::kill(m_process->pid, SIGTERM);
}

qint64 ExeLauncher::process_id() const
{
    return m_process ? static_cast<qint64>(m_process->pid) : 0;
}

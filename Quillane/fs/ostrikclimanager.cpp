/*
 * Runs the external archive executable for unpack, pack, text export and text import; each of
 * these builds an argument list and passes it to run(). run() checks that the executable is
 * present and asks program_invocation for the real command line (direct or through Wine). It then
 * starts the tool and polls it every 100 ms, keeping the last FAILURE_LINES lines of merged output
 * and forwarding the latest line to the progress observer. Cancelling kills the process, and an
 * abnormal exit or a non-zero status becomes an ArchiveError quoting those lines.
 */
#include "ostrikclimanager.h"

#include "progressobserver.h"
#include "quillaneerrors.h"
#include "quillanelog.h"
#include "windowsprogram.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

OstrikCliManager::OstrikCliManager(const QString& tool_folder) : m_tool_folder(tool_folder) {}

QString OstrikCliManager::executable_path() const
{
    return QDir(m_tool_folder).filePath(EXECUTABLE_NAME);
}

bool OstrikCliManager::is_installed() const
{
    return QFileInfo(executable_path()).isFile();
}

bool OstrikCliManager::can_run() const
{
    // Both checks are needed: the file may exist on a system that has no way to start a Windows
    // program.
    return is_installed() && program_invocation(executable_path()).has_value();
}

void OstrikCliManager::unpack(const QString& fs_path, const QString& folder_dest_path, bool recursive,
                              ProgressObserver* progress)
{
    // The destination folder is created before the tool runs. mkpath also succeeds when the folder
    // already exists.
    if (!QDir().mkpath(folder_dest_path))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(folder_dest_path));
    QStringList arguments{QStringLiteral("unpack")};
    if (recursive)
        arguments << QStringLiteral("-r");
    run(arguments << fs_path << folder_dest_path, progress);
}

void OstrikCliManager::pack(const QString& fs_path, const QString& folder_dest_path, ProgressObserver* progress)
{
    if (!QDir().mkpath(folder_dest_path))
        throw FileAccessError(QStringLiteral("Cannot create the folder '%1'").arg(folder_dest_path));
    run({QStringLiteral("pack"), fs_path, folder_dest_path}, progress);
}

void OstrikCliManager::export_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress)
{
    run({QStringLiteral("export-texts"), QStringLiteral("--force"), fs_path, csv_path}, progress);
}

void OstrikCliManager::import_csv(const QString& fs_path, const QString& csv_path, ProgressObserver* progress)
{
    run({QStringLiteral("import-texts"), fs_path, csv_path}, progress);
}

void OstrikCliManager::run(const QStringList& arguments, ProgressObserver* progress) const
{
    const QString executable = executable_path();
    // This is checked on every run, so a tool removed after construction gives FileNotFoundError
    // rather than a failed start.
    if (!is_installed())
        throw FileNotFoundError(QStringLiteral("The archive tool is not installed: %1 was not found in the folder '%2'")
                                    .arg(EXECUTABLE_NAME, QFileInfo(m_tool_folder).absoluteFilePath()));
    // No invocation means this system cannot start the executable; wine_missing_message builds the
    // text for that case.
    const std::optional<ProgramInvocation> invocation = program_invocation(executable, arguments);
    if (!invocation)
        throw FileAccessError(wine_missing_message(executable));

    quillane_log(QStringLiteral("Running ") + EXECUTABLE_NAME + QStringLiteral(" ") + arguments.join(QLatin1Char(' ')));
    QProcess process;
    // Merging the channels puts error lines into the same stream, so the quoted last lines of a
    // failure include them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(invocation->program, invocation->arguments);
    if (!process.waitForStarted(-1))
        throw ArchiveError(QStringLiteral("The archive tool could not be started (%1): %2")
                               .arg(executable, process.errorString()));
    // Closing the tool's input at once lets it see end of input rather than wait on it.
    process.closeWriteChannel();

    // Output is read while the tool runs: the last lines explain a failure, the latest one shows progress.
    QStringList last_lines;
    QByteArray pending;
    // Splits the collected bytes into lines. A partial line waits in `pending` until its newline
    // arrives, unless `all` is set at the end, when the remainder counts as a final line. Blank
    // lines are skipped, and only the newest FAILURE_LINES lines are kept.
    const auto take_output = [&](bool all) {
        pending += process.readAll();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty())) {
            const qsizetype cut = end >= 0 ? end : pending.size();
            const QString line = QString::fromLocal8Bit(pending.left(cut)).trimmed();
            // Removes the line together with its newline, or just the remainder when there is
            // none.
            pending.remove(0, end >= 0 ? cut + 1 : cut);
            if (line.isEmpty())
                continue;
            last_lines.append(line);
            if (last_lines.size() > FAILURE_LINES)
                last_lines.removeFirst();
            if (progress)
                progress->set_value(0, line);
        }
    };
    if (progress)
        progress->set_maximum(0);
    // The 100 ms wait returns regularly, so output is drained, progress is updated and cancelling
    // is noticed while the tool runs. The NotRunning check ends the loop for a process that has
    // stopped without waitForFinished reporting it.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        take_output(false);
        if (progress) {
            progress->set_value(0, last_lines.isEmpty() ? QString() : last_lines.last());
            if (progress->cancelled()) {
                process.kill();
                // The kill is waited out, so the process has ended before CancelledError
                // propagates.
                process.waitForFinished(-1);
                throw CancelledError(QStringLiteral("The archive tool was stopped before it ended"));
            }
        }
    }
    // A final drain with all = true takes output written after the last poll, including a last
    // line that has no newline.
    take_output(true);

    const QString output = last_lines.isEmpty() ? QStringLiteral("(no output)") : last_lines.join(QLatin1Char('\n'));
    // A crash is checked before the exit code, because QProcess's exit code only has meaning after
    // a normal exit.
    if (process.exitStatus() != QProcess::NormalExit)
        throw ArchiveError(QStringLiteral("The archive tool stopped abnormally (%1). Its last output:\n%2")
                               .arg(arguments.value(0), output));
    if (process.exitCode() != 0)
        throw ArchiveError(QStringLiteral("The archive tool failed (%1, exit status %2). Its last output:\n%3")
                               .arg(arguments.value(0))
                               .arg(process.exitCode())
                               .arg(output));
    if (progress)
        progress->set_value(1, last_lines.isEmpty() ? QString() : last_lines.last());
}

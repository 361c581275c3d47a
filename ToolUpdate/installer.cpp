/*
 * Runs the listed updates one after another on the installer's thread. The first exception stops
 * the run, removes the download and extract folders, and emits failed with what was installed, the
 * tool that failed and the tools left over. Otherwise progress is emitted after each tool and
 * completed after the whole list.
 */
#include "installer.h"

#include "quillanelog.h"
#include "runtimepaths.h"
#include "toolupdate.h"

#include <QDir>
#include <exception>

QString InstallReport::text() const
{
    const auto list = [](const QStringList& names) {
        return names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "));
    };
    return QStringLiteral("Installed: %1\nFailed: %2 (%3)\nNot attempted: %4")
        .arg(list(installed), failed_tool, reason, list(not_attempted));
}

void Installer::install(ToolDownloader* downloader, bool canary, const QStringList& tools)
{
    m_abort = false;
    // The flag is reset here, so an abort asked for before this run does not stop it. The
    // downloader gets the flag's address and polls it during transfers.
    downloader->set_abort_flag(&m_abort);
    const auto report_progress = [this](qint64 received, qint64 total) { emit download_progress(received, total); };
    InstallReport report;
    for (qsizetype i = 0; i < tools.size(); ++i) {
        const QString& tool = tools[i];
        try {
            if (m_abort)
                throw std::runtime_error("the update was cancelled");
            if (tool == QLatin1String("Self"))
                downloader->download_self(report_progress, canary);
            else
                downloader->update_one_tool(tool, report_progress, canary);
        } catch (const std::exception& error) {
            report.failed_tool = tool;
            report.reason = QString::fromUtf8(error.what());
            // For the tools A, B, C failing at B (i = 1), not_attempted is [C].
            report.not_attempted = tools.mid(i + 1);
            quillane_log(QStringLiteral("Update of %1 failed: %2").arg(tool, report.reason));
            QDir(writable_path(FOLDER_DOWNLOAD)).removeRecursively();
            QDir(writable_path(FOLDER_EXTRACT)).removeRecursively();
            emit failed(report);
            return;
        }
        report.installed += tool;
        emit progress(static_cast<int>(i + 1));
    }
    emit completed(static_cast<int>(tools.size()));
}

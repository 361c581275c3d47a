/*
 * Builds the update panel and drives one update run at a time. install_click checks the selected
 * tools against the update list, then emits install_requested with the panel's downloader, the
 * channel choice and the tools. A queued connection delivers that to the Installer on the panel's
 * own worker thread. The Installer answers through queued signals: download_progress feeds the
 * lower bar and progress feeds the upper one. completed or failed end the run through end_run,
 * which hides both bars and re-enables the button that install_click disabled. When
 * self_update_request was set during a run that completes, the panel launches the patcher and
 * quits the application.
 */
#include "toolupdatewidget.h"

#include "iconbutton.h"
#include "installer.h"
#include "runtimepaths.h"
#include "toolupdate.h"
#include "windowsprogram.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

const QString PATCHER_PATH = QStringLiteral("Patcher/Patcher.exe");
const QString TITLE = QStringLiteral("ToolUpdate");

} // namespace

ToolUpdateWidget::ToolUpdateWidget(std::function<QStringList()> tool_list_callback, const QString& resource_path,
                                   QWidget* parent)
    : QWidget(parent), m_tool_list_callback(std::move(tool_list_callback)), m_resource_path(resource_path),
      m_downloader(std::make_unique<ToolDownloader>())
{
    // Queued connections copy their arguments across threads, so the pointer and report types must
    // be known to the meta-type system before the first signal is sent.
    qRegisterMetaType<ToolDownloader*>();
    qRegisterMetaType<InstallReport>();
    auto* layout = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Canal: "), this));
    m_channel = new QComboBox(this);
    // The item order matters: install_click treats any index other than 0 as the canary channel.
    m_channel->addItems({QStringLiteral("Stable"), QStringLiteral("Canary")});
    m_channel->setCurrentIndex(0);
    m_channel->setToolTip(QStringLiteral("Stable: Last official release\n"
                                         "Canary: Last version build, latest development but contains bug"));
    row->addWidget(m_channel);
    m_download_button = make_icon_button(QDir(m_resource_path).filePath(QStringLiteral("download.ico")),
                                         QStringLiteral("Download all tools"), this);
    connect(m_download_button, &QPushButton::clicked, this, &ToolUpdateWidget::install_click);
    row->addWidget(m_download_button);
    layout->addLayout(row);

    m_progress = new QProgressBar(this);
    m_progress->setFormat(QStringLiteral("Full installation status"));
    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->hide();
    layout->addWidget(m_progress);

    m_progress_current_download = new QProgressBar(this);
    m_progress_current_download->setFormat(QStringLiteral("Current download status"));
    m_progress_current_download->setAlignment(Qt::AlignCenter);
    m_progress_current_download->hide();
    layout->addWidget(m_progress_current_download);

    layout->addStretch(1);

    // The Installer gets no parent so that it can be moved to the thread; the destructor deletes
    // it only after the thread has stopped.
    m_thread = new QThread(this);
    m_installer = new Installer;
    m_installer->moveToThread(m_thread);
    // Every link is queued: install runs on the worker thread, and the reports come back to slots
    // that run on the GUI thread, where widgets may be touched.
    connect(this, &ToolUpdateWidget::install_requested, m_installer, &Installer::install, Qt::QueuedConnection);
    connect(m_installer, &Installer::progress, this, &ToolUpdateWidget::install_progress, Qt::QueuedConnection);
    connect(m_installer, &Installer::completed, this, &ToolUpdateWidget::install_completed, Qt::QueuedConnection);
    connect(m_installer, &Installer::download_progress, this, &ToolUpdateWidget::update_download,
            Qt::QueuedConnection);
    connect(m_installer, &Installer::failed, this, &ToolUpdateWidget::install_failed, Qt::QueuedConnection);
    m_thread->start();
}

// The worker must not outlive the panel: stop a download in progress and wait for the thread.
ToolUpdateWidget::~ToolUpdateWidget()
{
    // quit only ends the event loop after the running install call returns, which is why the abort
    // is requested first; the Installer is deleted only once wait has returned.
    m_installer->request_abort();
    m_thread->quit();
    m_thread->wait();
    delete m_installer;
}

void ToolUpdateWidget::install_click()
{
    // The selection is read at the moment of the click; without a callback it counts as empty.
    const QStringList tools = m_tool_list_callback ? m_tool_list_callback() : QStringList();
    if (tools.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("No program selected"),
                                 QStringLiteral("Please select the program you want to update"));
        return;
    }
    QStringList unconfigured;
    // Any std::exception from the list lookup is shown as an error, and the run does not start.
    try {
        for (const QString& tool : tools)
            if (!m_downloader->has_release_address(tool))
                unconfigured += tool;
    } catch (const std::exception& error) {
        QMessageBox::critical(this, TITLE + QStringLiteral(" - Error"), QString::fromUtf8(error.what()));
        return;
    }
    // All unconfigured tools are named together, and nothing is downloaded while any of them
    // remains selected.
    if (!unconfigured.isEmpty()) {
        QMessageBox::information(this, TITLE,
                                 QStringLiteral("No release address configured for ") + unconfigured.join(QStringLiteral(", ")) + QStringLiteral(".\nAdd it to ToolUpdate/list.json or unselect it."));
        return;
    }
    // Kept so that install_completed can list the tools of this run, even if the selection changes
    // meanwhile.
    m_run_tools = tools;
    m_download_button->setEnabled(false);
    m_progress->show();
    m_progress_current_download->show();
    // The upper bar counts whole tools: with three tools its range is 0..3, and install_progress
    // sets it to the number finished.
    m_progress->setRange(0, static_cast<int>(tools.size()));
    m_progress->setValue(0);
    progress_install_index = 0;
    // The downloader is used on the worker thread while the panel keeps ownership; the destructor
    // waits for the thread before the unique_ptr is released.
    emit install_requested(m_downloader.get(), m_channel->currentIndex() != 0, tools);
}

void ToolUpdateWidget::update_download(qint64 received, qint64 total)
{
    // The shown name is picked from the current selection by progress_install_index, which
    // install_progress advances after each tool.
    const QStringList tools = m_tool_list_callback ? m_tool_list_callback() : QStringList();
    // Any progress report while the selection contains "Self" sets the flag that install_completed
    // reads.
    if (tools.contains(QLatin1String("Self")))
        self_update_request = true;
    // An unknown size (total -1) leaves the bar's range and value as they are and only changes its
    // text.
    if (received >= 0 && total >= 0) {
        const QString name =
            progress_install_index < tools.size() ? tools[progress_install_index] : QStringLiteral("Kelvorn");
        m_progress_current_download->setFormat(QStringLiteral("Downloading ") + name);
        // A progress bar counts in int: scale large files down to keep the ratio.
        int shift = 0;
        // Example: a total of 5,000,000,000 bytes is above 2,147,483,647; shift 1 gives
        // 2,500,000,000, still too large, and shift 2 gives 1,250,000,000, so the range and value
        // are both divided by 4.
        while ((total >> shift) > std::numeric_limits<int>::max())
            ++shift;
        m_progress_current_download->setRange(0, static_cast<int>(total >> shift));
        m_progress_current_download->setValue(static_cast<int>(received >> shift));
    } else {
        m_progress_current_download->setFormat(QStringLiteral("No download information"));
    }
}

void ToolUpdateWidget::install_progress(int finished)
{
    m_progress->setValue(finished);
    // Each finished tool resets the lower bar for the next download and moves the name index on.
    m_progress_current_download->setValue(0);
    ++progress_install_index;
}

// Shared end of a successful or failed run: resets both bars and their text to idle, hides them
// and re-enables the button.
void ToolUpdateWidget::end_run()
{
    m_progress->setValue(0);
    m_progress_current_download->setValue(0);
    m_progress_current_download->setFormat(QStringLiteral("Current download status"));
    m_progress->hide();
    m_progress_current_download->hide();
    progress_install_index = 0;
    m_download_button->setEnabled(true);
}

void ToolUpdateWidget::install_completed(int count)
{
    m_progress->setValue(count);
    end_run();
    // The bars vanish at the end of a run: say what it did.
    QStringList installed = m_run_tools;
    // "Self" is left out of the message; it is handled by the patcher below.
    installed.removeAll(QStringLiteral("Self"));
    if (!installed.isEmpty())
        QMessageBox::information(this, TITLE, QStringLiteral("Installed: ") + installed.join(QStringLiteral(", ")));
    if (self_update_request)
        start_self_update_process();
    self_update_request = false;
}

void ToolUpdateWidget::install_failed(const InstallReport& report)
{
    end_run();
    // A failed run never starts the patcher, even when "Self" was selected.
    self_update_request = false;
    QMessageBox::critical(this, TITLE + QStringLiteral(" - Error"),
                          QStringLiteral("The update stopped at %1.\n\n").arg(report.failed_tool) + report.text());
}

void ToolUpdateWidget::start_self_update_process()
{
    // program_invocation yields how to run the patcher on this platform and is empty when it
    // cannot be run, in which case the message reports wine as missing.
    const QString patcher = ::resource_path(PATCHER_PATH);
    if (QFileInfo::exists(patcher)) {
        const std::optional<ProgramInvocation> invocation = program_invocation(patcher);
        if (!invocation) {
            QMessageBox::critical(this, QStringLiteral("Update Error"), wine_missing_message(patcher));
            return;
        }
        // The message comes before the launch because a successful start is followed at once by
        // quitting the application.
        QMessageBox::information(this, QStringLiteral("Update in progress"),
                                 QStringLiteral("Self updating, the program will restart"));
        if (!QProcess::startDetached(invocation->program, invocation->arguments)) {
            QMessageBox::critical(this, QStringLiteral("Update Error"),
                                  QStringLiteral("The updater tool could not be started: ") + patcher);
            return;
        }
        QCoreApplication::quit();
        return;
    }
    // Without a patcher, the SelfUpdate folder in the writable path is deleted and the user is
    // told to update by hand.
    QDir(writable_path(FOLDER_SELF_UPDATE)).removeRecursively();
    QMessageBox::critical(this, QStringLiteral("Update Error"),
                          QStringLiteral("Updater tool not found. Please update manually."));
}

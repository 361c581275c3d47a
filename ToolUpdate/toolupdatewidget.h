#pragma once
// The update panel of the hub's tool row: release channel, download button and two progress bars.
// The downloads run on a worker thread that lives as long as the panel.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QProgressBar;
class QPushButton;
class QThread;
class Installer;
class ToolDownloader;
struct InstallReport;

class ToolUpdateWidget : public QWidget {
    Q_OBJECT
public:
    // Reads "ToolUpdate/list.json"; a missing or malformed list is an error.
    explicit ToolUpdateWidget(std::function<QStringList()> tool_list_callback,
                              const QString& resource_path = QStringLiteral("Resources"),
                              QWidget* parent = nullptr);
    ~ToolUpdateWidget() override;

    QProgressBar* progress() const { return m_progress; }
    QProgressBar* progress_current_download() const { return m_progress_current_download; }
    QComboBox* channel_combo() const { return m_channel; }
    QPushButton* download_button() const { return m_download_button; }
    const QString& resource_path() const { return m_resource_path; }

signals:
    void install_requested(ToolDownloader* downloader, bool canary, const QStringList& tools);

public slots:
    void install_click();
    void update_download(qint64 received, qint64 total);
    void install_progress(int finished);
    void install_completed(int count);
    void install_failed(const InstallReport& report);

private:
    void end_run();
    void start_self_update_process();

    std::function<QStringList()> m_tool_list_callback;
    QString m_resource_path;
    QComboBox* m_channel;
    QPushButton* m_download_button;
    QProgressBar* m_progress;
    QProgressBar* m_progress_current_download;
    std::unique_ptr<ToolDownloader> m_downloader;
    QThread* m_thread = nullptr;
    Installer* m_installer = nullptr;
    QStringList m_run_tools; // the tools of the run in progress, as they were when it started
    bool self_update_request = false;
    int progress_install_index = 0;
};

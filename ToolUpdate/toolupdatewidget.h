#pragma once
// The update panel of the hub's tool row: release channel, download button and two progress bars.
// Downloading is not wired up yet; the button tells the user which tools it would update.
#include <QStringList>
#include <QWidget>
#include <functional>

class QComboBox;
class QProgressBar;
class QPushButton;

class ToolUpdateWidget : public QWidget {
    Q_OBJECT
public:
    explicit ToolUpdateWidget(std::function<QStringList()> tool_list_callback,
                              const QString& resource_path = QStringLiteral("Resources"),
                              QWidget* parent = nullptr);

    QProgressBar* progress() const { return m_progress; }
    QProgressBar* progress_current_download() const { return m_progress_current_download; }
    QComboBox* channel_combo() const { return m_channel; }
    QPushButton* download_button() const { return m_download_button; }
    const QString& resource_path() const { return m_resource_path; }

public slots:
    void install_click();

private:
    std::function<QStringList()> m_tool_list_callback;
    QString m_resource_path;
    QComboBox* m_channel;
    QPushButton* m_download_button;
    QProgressBar* m_progress;
    QProgressBar* m_progress_current_download;
};
